#pragma once

#include <sys/stat.h>

#include <mutex>
#include <vector>

// Picture files a read refused (too large or broken), so that a slide show that comes back to one at every
// step does not read it again: known by device, inode, size and modification time, so that a file changed
// since is another and is tried again. Holds the latest kCapacity refusals; safe on any thread.
class RefusedPictures {
public:
    static constexpr std::size_t kCapacity = 1024;

    bool contains(const struct stat& file) const;
    void add(const struct stat& file);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        time_t seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity identity(const struct stat& file);

    mutable std::mutex m_mutex;
    std::vector<Identity> m_refused;  // up to kCapacity, the oldest at m_next once full
    std::size_t m_next = 0;
};
