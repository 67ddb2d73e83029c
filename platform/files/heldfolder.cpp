#include "platform/files/heldfolder.h"

#include <unistd.h>

HeldFolder::HeldFolder(int fd, std::shared_ptr<Closer> closer) : m_fd(fd), m_closer(std::move(closer)) {
    s_open.fetch_add(1, std::memory_order_relaxed);
}

HeldFolder::~HeldFolder() {
    if (m_closer)
        m_closer->close(m_fd);
    else
        closeNow(m_fd);
}

void HeldFolder::closeNow(int fd) {
    ::close(fd);
    s_open.fetch_sub(1, std::memory_order_relaxed);
}

void HeldFolder::Closer::close(int fd) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_shut) {
            m_queued.push_back(fd);
            return;
        }
    }
    closeNow(fd);
}

void HeldFolder::Closer::drain() {
    std::vector<int> closing;
    {
        std::lock_guard lock(m_mutex);
        if (m_queued.empty()) return;
        closing.swap(m_queued);
    }
    for (const int fd : closing) closeNow(fd);
}

void HeldFolder::Closer::shut() {
    {
        std::lock_guard lock(m_mutex);
        m_shut = true;
    }
    drain();
}
