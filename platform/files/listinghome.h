#pragma once

#include <memory>
#include <thread>

#include "platform/files/releasequeue.h"

struct FolderListing;

// Where the listings a thread makes are freed: on that thread. A listing read ahead is let go of on the
// walk's thread, and its memory would go back to the reading thread's allocator arena under that arena's
// lock, which the reading thread holds for its next listing: the two threads would wait on each other for
// every folder of a tree.
class ListingHome {
public:
    // The calling thread is the home of the listings it makes from now on, until shut() or the thread ends.
    static std::shared_ptr<ListingHome> openHere();
    // A new listing, freed at home when the calling thread has one, at once otherwise.
    static std::shared_ptr<FolderListing> make();

    // On the home thread: frees the listings let go of elsewhere.
    void drain();
    // Drains, and from now on listings are freed wherever they are let go of; the thread has no home.
    void shut();

private:
    struct Free {
        void operator()(FolderListing* listing) const;
    };
    void takeBack(FolderListing* listing);

    const std::thread::id m_thread = std::this_thread::get_id();
    ReleaseQueue<FolderListing*, Free> m_queue;
};
