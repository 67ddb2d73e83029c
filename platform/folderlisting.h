#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// One read of a Linux folder: its subfolders and files, each sorted without regard to case. Hidden (dot)
// names and names a drive path cannot hold are left out.
struct FolderListing {
    QStringList folders;
    std::vector<bool> folderIsLink;
    QStringList files;
    struct timespec modified {};
    qint64 readAtMs = 0;  // on FolderReader::nowMs()'s clock
};

namespace FolderReader {

// Reads the folder, or returns the listing of an earlier read while the folder is unchanged since; a read
// younger than trustedForMs is taken without asking. nullptr when the folder cannot be opened. A walk reads
// each folder once: the directory box and the file box share these reads.
std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs = 0);

// A monotonic clock in milliseconds, the one readAtMs is on.
qint64 nowMs();

// Whether a listing still describes the folder (its modification time is unchanged).
bool isCurrent(const FolderListing& listing, const QByteArray& linuxPath);

// Test seam: folders for which the predicate answers true fail to open, as unreadable ones do for a user
// (the tests run as root, who can open anything).
void setDenyForTesting(std::function<bool(const QByteArray& linuxPath)> deny);

}  // namespace FolderReader
