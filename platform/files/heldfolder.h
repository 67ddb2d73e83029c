#pragma once

#include <unistd.h>

#include <atomic>

// A folder left open after its read, for whoever still needs it: the read-ahead opens its subfolders
// through it, and the directory box holds it as the walk's open folder instead of opening it again. Closed
// when the last holder lets go, on whichever thread that is.
class HeldFolder {
public:
    explicit HeldFolder(int fd) : m_fd(fd) { s_open.fetch_add(1, std::memory_order_relaxed); }
    ~HeldFolder() {
        ::close(m_fd);
        s_open.fetch_sub(1, std::memory_order_relaxed);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return m_fd; }
    // How many are open in the process: the read-ahead keeps no more than a few dozen.
    static int openCount() { return s_open.load(std::memory_order_relaxed); }

private:
    const int m_fd;
    static inline std::atomic<int> s_open{0};
};
