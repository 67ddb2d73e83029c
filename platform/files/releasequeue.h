#pragma once

#include <mutex>
#include <utility>
#include <vector>

// What one thread lets go of and another releases: queued until the releasing thread drains the queue, and
// released at once by whoever lets go of it once the queue is shut. Release is a function object that takes
// a T: the read-ahead thread releases the walk's folders (closing them) and listings (freeing them) this way.
template <typename T, typename Release>
class ReleaseQueue {
public:
    ReleaseQueue() = default;
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;
    ~ReleaseQueue() { shut(); }

    // Queues the item, or releases it at once when the queue is shut.
    void put(T item) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_shut) {
                m_queued.push_back(std::move(item));
                return;
            }
        }
        Release()(std::move(item));
    }

    // Releases what is queued, on the calling thread.
    void drain() {
        {
            std::lock_guard lock(m_mutex);
            if (m_queued.empty()) return;
            m_spare.swap(m_queued);
        }
        for (T& item : m_spare) Release()(std::move(item));
        m_spare.clear();
        // Swapped back, so the queue keeps its memory and does not grow it again on the letting thread.
        std::lock_guard lock(m_mutex);
        if (m_queued.empty()) m_queued.swap(m_spare);
    }

    // Drains, and from now on releases at once.
    void shut() {
        {
            std::lock_guard lock(m_mutex);
            m_shut = true;
        }
        drain();
    }

private:
    std::mutex m_mutex;
    std::vector<T> m_queued;
    std::vector<T> m_spare;  // drain's
    bool m_shut = false;
};
