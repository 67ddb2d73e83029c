#include "platform/files/listinghome.h"

#include "platform/files/folderreader.h"

namespace {

thread_local std::shared_ptr<ListingHome> t_home;

}  // namespace

std::shared_ptr<ListingHome> ListingHome::openHere() {
    t_home = std::make_shared<ListingHome>();
    return t_home;
}

std::shared_ptr<FolderListing> ListingHome::make() {
    if (!t_home) return std::make_shared<FolderListing>();
    return std::shared_ptr<FolderListing>(
        new FolderListing, [home = t_home](FolderListing* listing) { home->takeBack(listing); });
}

// One never drained (its thread ended without shutting it) still frees what was queued.
ListingHome::~ListingHome() {
    for (FolderListing* listing : m_queued) delete listing;
}

void ListingHome::takeBack(FolderListing* listing) {
    if (std::this_thread::get_id() != m_thread) {
        std::lock_guard lock(m_mutex);
        if (!m_shut) {
            m_queued.push_back(listing);
            return;
        }
    }
    delete listing;
}

void ListingHome::drain() {
    {
        std::lock_guard lock(m_mutex);
        if (m_queued.empty()) return;
        m_spare.swap(m_queued);
    }
    for (FolderListing* listing : m_spare) delete listing;
    m_spare.clear();
    std::lock_guard lock(m_mutex);
    if (m_queued.empty()) m_queued.swap(m_spare);
}

void ListingHome::shut() {
    {
        std::lock_guard lock(m_mutex);
        m_shut = true;
    }
    drain();
    if (t_home.get() == this) t_home.reset();
}
