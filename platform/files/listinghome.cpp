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

void ListingHome::Free::operator()(FolderListing* listing) const { delete listing; }

// Let go of on its own thread, a listing is freed at once; elsewhere, it waits for its thread.
void ListingHome::takeBack(FolderListing* listing) {
    if (std::this_thread::get_id() == m_thread)
        delete listing;
    else
        m_queue.put(listing);
}

void ListingHome::drain() { m_queue.drain(); }

void ListingHome::shut() {
    m_queue.shut();
    if (t_home.get() == this) t_home.reset();
}
