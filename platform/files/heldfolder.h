#pragma once

#include <atomic>
#include <memory>

#include "platform/files/releasequeue.h"

// A folder left open after its read, for whoever still needs it: the read-ahead opens its subfolders
// through it, and the directory box holds it as the walk's open folder instead of opening it again. Closed
// when the last holder lets go.
class HeldFolder {
    struct CloseNow {
        void operator()(int fd) const { closeNow(fd); }
    };

public:
    // Where folders let go of are closed: queued for the thread that drains it (the read-ahead, so that the
    // walk's thread, which lets go of most of them, spends no call on it), or at once once it is shut.
    class Closer : public ReleaseQueue<int, CloseNow> {
    public:
        void close(int fd) { put(fd); }
    };

    explicit HeldFolder(int fd, std::shared_ptr<Closer> closer = nullptr);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return m_fd; }
    // How many are open in the process, queued ones included: the read-ahead keeps no more than a few dozen.
    static int openCount() { return s_open.load(std::memory_order_relaxed); }

private:
    static void closeNow(int fd);

    const int m_fd;
    const std::shared_ptr<Closer> m_closer;
    static inline std::atomic<int> s_open{0};
};
