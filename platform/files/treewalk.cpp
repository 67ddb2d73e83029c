#include "platform/files/treewalk.h"

#include <unistd.h>

#include <vector>

#include "common/drivepath.h"
#include "platform/files/drivemap.h"
#include "platform/files/folderreader.h"

namespace TreeWalk {

void forEachFile(const QString& driveFolder, const std::function<void(const QString&, QStringView)>& onFile,
                 const std::function<bool()>& goOn) {
    // Folders still to read, deepest last: a stack, not recursion, so a tree thousands of folders deep needs
    // no more than its list of names.
    std::vector<QString> waiting{driveFolder};
    std::vector<qsizetype> order;  // a folder's files, in listing order
    while (!waiting.empty() && (!goOn || goOn())) {
        const QString folder = std::move(waiting.back());
        waiting.pop_back();
        const auto linuxPath = DriveMap::toLinux(folder);
        if (!linuxPath) continue;
        int fd = -1;
        const auto listing = FolderReader::readWithin(-1, {}, *linuxPath, &fd);
        if (fd >= 0) ::close(fd);
        if (!listing) continue;
        listing->files.listingOrder(order);
        for (qsizetype i : order) onFile(folder, listing->files.at(i));
        for (qsizetype i = listing->folders.size() - 1; i >= 0; --i) {
            if (!listing->folderIsLink[size_t(i)])
                waiting.push_back(DrivePath::join(folder, listing->folders.at(i).toString()));
        }
    }
}

}  // namespace TreeWalk
