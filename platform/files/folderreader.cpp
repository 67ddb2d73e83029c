#include "platform/files/folderreader.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/files/drivemap.h"
#include "platform/files/listinghome.h"
#include "platform/files/longpath.h"
#include "platform/files/recentreads.h"

namespace FolderReader {

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// getdents64 straight into one reused buffer: opendir would add a buffer allocation and two more system
// calls per folder, which shows on trees of tens of thousands of folders.
struct KernelDirent {
    ino64_t ino;
    off64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

int openFolder(const QByteArray& path, int flags) { return LongPath::open(path, flags); }

bool statFolder(const QByteArray& path, struct stat* st) { return LongPath::stat(path, st); }

// How much older than the read a folder's time must be for the listing to be timed: a change made while
// the folder was being read may carry a time up to a clock tick before it, and a network file system's
// clock may lag this one's.
constexpr qint64 kRacyNs = 2'000'000'000;

qint64 nanosecondsOf(const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Lists an open folder; the descriptor stays open.
std::shared_ptr<FolderListing> listFolder(int fd) {
    auto listing = ListingHome::make();
    listing->readAtMs = nowMs();
    // The file system's clock (file times come from the coarse one), from the process's own memory.
    struct timespec readStarted {};
    clock_gettime(CLOCK_REALTIME_COARSE, &readStarted);
    // One buffer per thread: the walk's own thread and the read-ahead list folders at the same time. The
    // names gather in scratch lists kept the same way, so a folder costs only its sorted lists' memory.
    thread_local std::vector<char> buffer(64 * 1024);
    thread_local PackedNames files, folders;
    thread_local std::vector<bool> folderIsLink;
    files.clear();
    folders.clear();
    folderIsLink.clear();
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        // Records take at least 24 bytes, and a name's characters are at most its bytes.
        files.reserve(files.size() + got / 24, got);
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const KernelDirent*>(buffer.data() + at);
            at += entry->reclen;
            const char* name = entry->name;
            // Hidden names, and "." and "..".
            if (name[0] == '.') continue;
            // The file system's own type field spares a stat per file; only links and unknown types need one.
            bool isFolder = entry->type == DT_DIR;
            bool isFile = entry->type == DT_REG;
            bool isLink = entry->type == DT_LNK;
            if (entry->type == DT_UNKNOWN) {
                // Some file systems leave the type out; a link must still be told from what it points at.
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                isLink = S_ISLNK(st.st_mode);
                isFolder = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
            if (isLink) {
                struct stat st;
                if (fstatat(fd, name, &st, 0) != 0) continue;
                isFolder = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
            if (!isFolder && !isFile) continue;
            const QByteArrayView bytes(name);
            if (!DriveMap::isWritableName(bytes)) continue;
            if (isFolder) {
                folders.appendUtf8(bytes);
                folderIsLink.push_back(isLink);
            } else {
                files.appendUtf8(bytes);
            }
        }
    }
    // Timed after the read, only when a walk may come back to it: a time from before a change made during
    // the read would pass for current, so a time that recent leaves the listing untimed.
    if (!folders.isEmpty()) {
        struct stat folderStat;
        if (fstat(fd, &folderStat) == 0) {
            listing->identified = true;
            listing->device = folderStat.st_dev;
            listing->inode = folderStat.st_ino;
            if (nanosecondsOf(folderStat.st_mtim) < nanosecondsOf(readStarted) - kRacyNs) {
                listing->modified = folderStat.st_mtim;
                listing->timed = true;
            }
        }
    }
    listing->folders = folders.sorted(&folderIsLink, &listing->folderIsLink);
    listing->files = files.fitted();
    return listing;
}

std::shared_ptr<FolderListing> readFolder(const QByteArray& linuxPath) {
    int fd = -1;
    auto listing = readWithin(-1, {}, linuxPath, &fd);
    if (fd >= 0) close(fd);
    return listing;
}

AheadSource*& aheadSource() {
    static AheadSource* source = nullptr;
    return source;
}

// A listing read ahead is taken without asking while it is this young, as the boxes take their own reads.
constexpr qint64 kTrustedAheadMs = 200;

}  // namespace

qint64 nowMs() {
    // Initialised once, safely, whichever thread asks first.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

std::shared_ptr<FolderListing> readWithin(int parentFd, const QByteArray& name, const QByteArray& linuxPath,
                                          int* fd) {
    *fd = -1;
    const int opened = parentFd >= 0 ? openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : openFolder(linuxPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return nullptr;
    *fd = opened;
    return listFolder(opened);
}

void setAheadSource(AheadSource* source) { aheadSource() = source; }

namespace {

// readable: what openFolder gives is open for reading and unread, so it is listed as it is; otherwise it may
// be O_PATH, or read before, and the folder is opened again through it.
std::shared_ptr<const FolderListing> readThrough(const QByteArray& linuxPath, int trustedForMs,
                                                 const std::function<int()>& openFolder, bool readable) {
    const qint64 now = nowMs();
    int folderFd = -1;
    bool opened = false;
    auto fd = [&] {
        if (!opened) {
            opened = true;
            folderFd = openFolder();
        }
        return folderFd;
    };
    if (auto* known = recentReads().find(linuxPath)) {
        if (now - known->atMs < trustedForMs) return known->listing;
        if (isCurrent(*known->listing, linuxPath, fd())) {
            // Checked just now: the box that asks next (the file box after the directory box) need not ask
            // again.
            known->atMs = now;
            return known->listing;
        }
    }
    std::shared_ptr<const FolderListing> listing;
    qint64 knownAt = 0;
    if (aheadSource()) {
        listing = aheadSource()->take(linuxPath);
        if (listing) knownAt = listing->readAtMs;
        if (listing && now - listing->readAtMs >= kTrustedAheadMs) {
            if (isCurrent(*listing, linuxPath, fd()))
                knownAt = now;
            else
                listing.reset();
        }
    }
    if (!listing && fd() >= 0) {
        if (readable) {
            listing = listFolder(folderFd);
        } else {
            int readFd = -1;
            listing = readWithin(folderFd, ".", linuxPath, &readFd);
            if (readFd >= 0) close(readFd);
        }
        if (listing) knownAt = listing->readAtMs;
    }
    if (!listing && folderFd < 0) {
        listing = readFolder(linuxPath);
        if (listing) knownAt = listing->readAtMs;
    }
    if (listing) recentReads().remember(linuxPath, listing, knownAt);
    return listing;
}

}  // namespace

std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs, int folderFd) {
    return readThrough(
        linuxPath, trustedForMs, [folderFd] { return folderFd; }, false);
}

std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath, int trustedForMs,
                                          const std::function<int()>& openFolder) {
    return readThrough(linuxPath, trustedForMs, openFolder, true);
}

bool isCurrent(const FolderListing& listing, const QByteArray& linuxPath, int folderFd) {
    if (!listing.timed) return false;
    struct stat st;
    const bool found = folderFd >= 0 ? fstat(folderFd, &st) == 0 : statFolder(linuxPath, &st);
    return found && isCurrent(listing, st);
}

bool isCurrent(const FolderListing& listing, const struct stat& folder) {
    return listing.timed && S_ISDIR(folder.st_mode) && sameTime(folder.st_mtim, listing.modified);
}

}  // namespace FolderReader
