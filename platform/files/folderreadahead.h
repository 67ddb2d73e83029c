#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files/folderreader.h"

// Reads the folders below a walk's starting folder on a thread of its own, in the order the walk comes to
// them and a bounded number ahead of it; the walk takes each listing instead of reading the folder itself.
// Reading folders is most of what a walk costs, and the window's own work on each folder runs meanwhile.
//
// The walk never waits long for the thread: a folder not read yet it reads itself. When the walk catches
// up with the thread, the thread leaves it the next subtree and reads on past it, so the two share the
// reading instead of taking turns at one folder. On a busy machine, where the thread may get no turn for
// milliseconds, the walk goes on as fast as it would alone.
class FolderReadAhead : public FolderReader::AheadSource {
public:
    struct Stats {
        long taken = 0;   // folders the walk found read
        long missed = 0;  // folders the walk read itself
        long caught = 0;  // times the walk caught up with the thread
        long read = 0;    // folders the thread read, handed over or not
    };

    // Starts reading below rootLinuxPath and serves the folder reader until destroyed.
    explicit FolderReadAhead(const QByteArray& rootLinuxPath);
    ~FolderReadAhead() override;
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    std::shared_ptr<const FolderListing> take(const QByteArray& linuxPath) override;

    // So far: the thread's reads are counted as they finish.
    Stats stats() const;
    // Those of the last read-ahead to end, for benchmarks.
    static Stats lastStats();

private:
    struct Read {
        QByteArray path;
        std::shared_ptr<const FolderListing> listing;
    };

    void run();
    bool isFull() const;
    void dropFront();

    const QByteArray m_root;
    Stats m_stats;

    mutable std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::deque<Read> m_ready;    // in walk order
    qsizetype m_readyNames = 0;  // names the waiting listings hold, to bound memory as well as count
    QByteArray m_walkAt;         // the folder the walk asked for last
    QByteArray m_reading;        // the folder the thread is reading now
    std::atomic<uint64_t> m_finished = 0;  // reads finished so far; the walk spins on it
    long m_threadReads = 0;                // the thread's own count
    bool m_caughtUp = false;               // the walk came to the folder the thread was reading
    bool m_stop = false;
    bool m_workerWaiting = false;

    // The folders the walk lets go of are closed on the thread, which has time for it.
    const std::shared_ptr<HeldFolder::Closer> m_closer = std::make_shared<HeldFolder::Closer>();
    std::thread m_thread;
};
