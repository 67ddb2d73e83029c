/*
 * Keeps a bounded, mutex-guarded list of stat-based file identities; contains and add compare
 * whole identities linearly, and add overwrites the oldest entry once the list is full.
 */
#include "platform/pictures/refusedpictures.h"

#include <algorithm>

RefusedPictures::Identity RefusedPictures::identity(const struct stat& file) {
    return {file.st_dev, file.st_ino, file.st_size, file.st_mtim.tv_sec, file.st_mtim.tv_nsec};
}

bool RefusedPictures::contains(const struct stat& file) const {
    const Identity wanted = identity(file);
    std::lock_guard lock(m_mutex);
    return std::find(m_refused.begin(), m_refused.end(), wanted) != m_refused.end();
}

void RefusedPictures::add(const struct stat& file) {
    const Identity refused = identity(file);
    std::lock_guard lock(m_mutex);
    if (std::find(m_refused.begin(), m_refused.end(), refused) != m_refused.end()) return;
    // A thousand refusals in a few kilobytes, looked through in microseconds; past that the oldest goes.
    if (m_refused.size() < kCapacity) {
        m_refused.push_back(refused);
        return;
    }
    // Once full, m_next cycles through 0 to 1023: the 1025th distinct refusal replaces the first,
    // and the 1026th replaces the second.
    m_refused[m_next] = refused;
    m_next = (m_next + 1) % kCapacity;
}
