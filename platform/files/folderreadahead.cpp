#include "platform/files/folderreadahead.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/files/listinghome.h"
#include "platform/files/longpath.h"
#include "platform/files/walkorder.h"

namespace {

// How far ahead the thread reads: enough to ride out a slow paint, little enough to stay fresh and small.
constexpr size_t kMaxAhead = 256;
constexpr qsizetype kMaxAheadNames = 1 << 16;
// Folders kept open so their subfolders open relative to them, sparing the kernel a walk down the whole
// path each time; deeper folders open by path, so a deep tree cannot run out of descriptors.
constexpr int kMaxOpenFolders = 64;
// How long the walk spins for a folder the thread is reading: about one read. Longer, and the thread has
// lost its turn on the processor; the walk then reads the folder itself.
constexpr auto kLongestSpin = std::chrono::microseconds(30);

// Tells the processor this is a wait loop, where it has an instruction for it.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Takes the lock, spinning a little first: the walk and the thread each hold it for a few instructions per
// folder, so a wait is short, and sleeping in the kernel for it would cost a system call or two per folder.
void lockSoon(std::unique_lock<std::mutex>& lock) {
    for (int i = 0; i < 256; ++i) {
        if (lock.try_lock()) return;
        cpuRelax();
    }
    lock.lock();
}

FolderReadAhead::Stats& lastStatsStore() {
    static FolderReadAhead::Stats stats;
    return stats;
}

// Whether path lies below folder.
bool isInside(const QByteArray& path, const QByteArray& folder) {
    return path.size() > folder.size() && path.startsWith(folder) &&
           (folder.endsWith('/') || path.at(folder.size()) == '/');
}

struct Pending {
    QByteArray path;
    qsizetype nameAt;  // where the folder's own name starts in path
    std::shared_ptr<const HeldFolder> parent;
};

}  // namespace

FolderReadAhead::FolderReadAhead(const QByteArray& rootLinuxPath) : m_root(rootLinuxPath) {
    FolderReader::setAheadSource(this);
    m_thread = std::thread([this] { run(); });
}

FolderReadAhead::~FolderReadAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_workerWake.notify_one();
    m_thread.join();
    FolderReader::setAheadSource(nullptr);
    m_stats.read = m_threadReads;
    lastStatsStore() = m_stats;
}

FolderReadAhead::Stats FolderReadAhead::lastStats() { return lastStatsStore(); }

FolderReadAhead::Stats FolderReadAhead::stats() const {
    std::lock_guard lock(m_mutex);
    Stats now = m_stats;
    now.read = m_threadReads;
    return now;
}

bool FolderReadAhead::isFull() const {
    return !m_ready.empty() && (m_ready.size() >= kMaxAhead || m_readyNames >= kMaxAheadNames);
}

void FolderReadAhead::dropFront() {
    m_readyNames -= m_ready.front().listing->folders.size() + m_ready.front().listing->files.size();
    m_ready.pop_front();
}

std::shared_ptr<const FolderListing> FolderReadAhead::take(const QByteArray& linuxPath) {
    std::unique_lock lock(m_mutex, std::defer_lock);
    lockSoon(lock);
    m_walkAt = linuxPath;
    bool spun = false;
    for (;;) {
        // Folders the walk went past: vanished, or read by the walk itself.
        while (!m_ready.empty() && WalkOrder::comesBefore(m_ready.front().path, linuxPath)) dropFront();
        std::shared_ptr<const FolderListing> listing;
        if (!m_ready.empty() && m_ready.front().path == linuxPath) {
            listing = m_ready.front().listing;
            dropFront();
            ++m_stats.taken;
        } else if (m_ready.empty() && m_reading == linuxPath && !spun) {
            // Caught up: the thread is reading this very folder. It leaves the walk the next subtree.
            m_caughtUp = true;
            ++m_stats.caught;
            const uint64_t finished = m_finished;
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kLongestSpin;
            while (m_finished.load(std::memory_order_acquire) == finished &&
                   std::chrono::steady_clock::now() < until) {
                for (int i = 0; i < 16; ++i) cpuRelax();
            }
            lockSoon(lock);
            spun = true;
            continue;
        } else {
            // Left to the walk, made since the thread passed, or the thread is behind.
            ++m_stats.missed;
        }
        if (m_workerWaiting && m_ready.size() <= kMaxAhead / 2 && m_readyNames <= kMaxAheadNames / 2)
            m_workerWake.notify_one();
        return listing;
    }
}

void FolderReadAhead::run() {
    pthread_setname_np(pthread_self(), "read-ahead");
    const std::shared_ptr<ListingHome> home = ListingHome::openHere();
    // A folder with subfolders stays open for them, and for the walk to hold when it comes to it.
    auto keepOpen = [this](int fd, FolderListing& listing) -> std::shared_ptr<const HeldFolder> {
        if (fd < 0) return nullptr;
        if (listing.folders.isEmpty() || HeldFolder::openCount() >= kMaxOpenFolders) {
            close(fd);
            return nullptr;
        }
        listing.held = std::make_shared<const HeldFolder>(fd, m_closer);
        return listing.held;
    };
    std::vector<Pending> stack;
    auto pushSubfolders = [&stack](const QByteArray& path, const FolderListing& listing,
                                   const std::shared_ptr<const HeldFolder>& open) {
        // Last first, so the first subfolder is the next taken, as the walk goes. Each path is made in one
        // piece: the read-ahead makes one for every folder of the tree.
        for (qsizetype i = listing.folders.size() - 1; i >= 0; --i) {
            if (listing.folderIsLink[size_t(i)]) continue;  // the walk does not go into links
            qsizetype nameAt = 0;
            QByteArray child = LongPath::child(path, listing.folders.at(i), &nameAt);
            stack.push_back({std::move(child), nameAt, open});
        }
    };

    int fd = -1;
    if (auto root = FolderReader::readWithin(-1, {}, m_root, &fd)) {
        pushSubfolders(m_root, *root, keepOpen(fd, *root));
        root->held.reset();  // the walk reads its starting folder itself
    } else if (fd >= 0) {
        close(fd);
    }

    std::unique_lock lock(m_mutex, std::defer_lock);
    lockSoon(lock);
    for (;;) {
        while (!m_stop && isFull()) {
            m_workerWaiting = true;
            m_workerWake.wait(lock);
            m_workerWaiting = false;
        }
        if (m_stop) break;
        // The next folder the walk has still to come to; subtrees it went past are left out, but a folder
        // above the walk's is read for its subfolders.
        Pending next;
        bool found = false;
        while (!stack.empty()) {
            next = std::move(stack.back());
            stack.pop_back();
            if (m_walkAt.isEmpty() || !WalkOrder::comesBefore(next.path, m_walkAt) ||
                isInside(m_walkAt, next.path)) {
                found = true;
                break;
            }
        }
        if (!found) break;
        m_reading = next.path;
        lock.unlock();

        auto listing = FolderReader::readWithin(
            next.parent ? next.parent->fd() : -1,
            QByteArray::fromRawData(next.path.constData() + next.nameAt, next.path.size() - next.nameAt),
            next.path, &fd);
        next.parent.reset();
        m_closer->drain();
        home->drain();
        if (listing)
            pushSubfolders(next.path, *listing, keepOpen(fd, *listing));
        else if (fd >= 0)
            close(fd);

        lockSoon(lock);
        m_reading.clear();
        if (listing && (m_walkAt.isEmpty() || !WalkOrder::comesBefore(next.path, m_walkAt))) {
            m_readyNames += listing->folders.size() + listing->files.size();
            m_ready.push_back({std::move(next.path), std::move(listing)});
        }
        m_finished.fetch_add(1, std::memory_order_release);
        ++m_threadReads;
        if (m_caughtUp) {
            // The walk is right behind: what it comes to next is its own to read, and this thread moves on
            // to the subtree after.
            m_caughtUp = false;
            if (!stack.empty()) stack.pop_back();
        }
    }
    m_reading.clear();
    lock.unlock();
    // The open folders close with the stack, on this thread; those still held close when let go.
    stack.clear();
    m_closer->shut();
    home->shut();
}
