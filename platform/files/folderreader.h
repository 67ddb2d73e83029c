#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "common/packednames.h"
#include "platform/files/aheadsource.h"
#include "platform/files/heldfolder.h"

// One read of a Linux folder: its subfolders, sorted without regard to case, and its files, in the folder's
// own order (a search shows only those that match, and sorts only them). Hidden (dot) names and names a
// drive path cannot hold are left out.
struct FolderListing {
    PackedNames folders;
    std::vector<bool> folderIsLink;
    PackedNames files;
    // The folder's time when it was read, when timed: a listing untimed is never taken as current, only
    // read again. A folder without subfolders is not timed: a walk does not come back to it, and asking
    // would cost a call for every such folder of a tree.
    struct timespec modified {};
    bool timed = false;
    // Which folder was read (its device and inode), when known (as timed): a box that holds the folder open
    // can tell it is the same one without asking again.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 readAtMs = 0;  // on FolderReader::nowMs()'s clock
    // The folder still open from its read ahead, when it has subfolders and the read-ahead kept it.
    std::shared_ptr<const HeldFolder> held;
};

namespace FolderReader {

// Reads the folder, or returns the listing of an earlier read while the folder is unchanged since; a read
// younger than trustedForMs is taken without asking. nullptr when the folder cannot be opened. A walk reads
// each folder once: the directory box and the file box share these reads.
// folderFd, when given, is the folder itself, open already (O_PATH will do): it is read and checked through
// that, since a path thousands of folders deep costs the kernel a step per folder on every call.
std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs = 0,
                                          int folderFd = -1);
// As read, for a caller that has not opened the folder yet and may not need to: openFolder is called, at most
// once, only when the file system must be asked, and returns the folder open for reading (O_RDONLY |
// O_DIRECTORY, which is listed as it is; the caller closes it) or -1 to have it read by its path. A walk that
// finds a folder read ahead opens nothing, and one that reads it itself opens it once.
std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs,
                                          const std::function<int()>& openFolder);

// A monotonic clock in milliseconds, the one readAtMs is on.
qint64 nowMs();

// For a read-ahead on another thread: reads folder `name` inside the open folder parentFd, or linuxPath
// itself when parentFd is negative. On success *fd is the folder's own descriptor, left open so that its
// subfolders can be read the same way; the caller closes it.
std::shared_ptr<FolderListing> readWithin(int parentFd, const QByteArray& name, const QByteArray& linuxPath,
                                          int* fd);

// Whether a listing still describes the folder (its modification time is unchanged); folderFd as for read.
bool isCurrent(const FolderListing& listing, const QByteArray& linuxPath, int folderFd = -1);
// The same, for a caller that has the folder's status already.
bool isCurrent(const FolderListing& listing, const struct stat& folder);

}  // namespace FolderReader
