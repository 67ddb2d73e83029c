/*
 * Counts each held folder from opening until its descriptor is closed, and closes it through the
 * given closer's queue, or at once without one.
 */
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
