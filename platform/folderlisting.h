#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Names packed into one string: a folder read costs a few allocations however many names it holds, and a
// search reads every folder of a tree.
class NameList {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView at(qsizetype i) const {
        const qsizetype start = i > 0 ? m_ends[size_t(i - 1)] : 0;
        return QStringView(m_text).sliced(start, m_ends[size_t(i)] - start);
    }
    QStringList toList() const;

    // Takes valid UTF-8 (names are checked before they get here).
    void appendUtf8(QByteArrayView name);
    void reserve(qsizetype names, qsizetype characters);
    // Into listing order; alongside, when given, is reordered with the names.
    void sort(std::vector<bool>* alongside = nullptr);

    bool operator==(const NameList& other) const = default;

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

// One read of a Linux folder: its subfolders and files, each sorted without regard to case. Hidden (dot)
// names and names a drive path cannot hold are left out.
struct FolderListing {
    NameList folders;
    std::vector<bool> folderIsLink;
    NameList files;
    struct timespec modified {};
    // Which folder was read (its device and inode), when known: a box that holds the folder open can tell
    // it is the same one without asking again.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 readAtMs = 0;  // on FolderReader::nowMs()'s clock
};

namespace FolderReader {

// Reads the folder, or returns the listing of an earlier read while the folder is unchanged since; a read
// younger than trustedForMs is taken without asking. nullptr when the folder cannot be opened. A walk reads
// each folder once: the directory box and the file box share these reads.
// folderFd, when given, is the folder itself, open already (O_PATH will do): it is read and checked through
// that, since a path thousands of folders deep costs the kernel a step per folder on every call.
std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs = 0,
                                          int folderFd = -1);

// A monotonic clock in milliseconds, the one readAtMs is on.
qint64 nowMs();

// The order of names in a listing: without regard to case, ties broken by case.
bool lessName(QStringView a, QStringView b);

// Whether a walk that goes depth first, through each folder's subfolders in listing order, reaches Linux
// path a before b (a folder comes before what it holds). Both paths lie below the same folder.
bool comesBefore(QByteArrayView a, QByteArrayView b);

// Where listings read ahead of a walk wait to be taken; read() asks it before reading a folder itself.
class AheadSource {
public:
    virtual ~AheadSource() = default;
    // The listing of the folder if it was read ahead, else nullptr; it is handed over only once.
    virtual std::shared_ptr<const FolderListing> take(const QByteArray& linuxPath) = 0;
};
// One source at a time, or nullptr; used from the walk's thread only.
void setAheadSource(AheadSource* source);

// For a read-ahead on another thread: reads folder `name` inside the open folder parentFd, or linuxPath
// itself when parentFd is negative. On success *fd is the folder's own descriptor, left open so that its
// subfolders can be read the same way; the caller closes it.
std::shared_ptr<FolderListing> readWithin(int parentFd, const QByteArray& name, const QByteArray& linuxPath,
                                          int* fd);

// Whether a listing still describes the folder (its modification time is unchanged); folderFd as for read.
bool isCurrent(const FolderListing& listing, const QByteArray& linuxPath, int folderFd = -1);

// Test seam: folders for which the predicate answers true fail to open, as unreadable ones do for a user
// (the tests run as root, who can open anything).
void setDenyForTesting(std::function<bool(const QByteArray& linuxPath)> deny);

}  // namespace FolderReader
