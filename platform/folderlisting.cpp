/*
 * Reads a Linux folder into a listing of subfolders and files, each sorted without regard to case,
 * and keeps the eight latest reads so that a repeat request reuses a listing while the folder's
 * modification time is unchanged. read() checks that cache through isCurrent() before calling
 * readFolder(), and stores each fresh listing. A test hook makes chosen paths fail, both when
 * reading and when checking.
 */
#include "platform/folderlisting.h"

#include "platform/drivemap.h"

#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <list>

namespace FolderReader {

namespace {

// A function-local static, so the hook exists before any read uses it; left empty, it denies
// nothing.
std::function<bool(const QByteArray&)>& denyHook() {
    static std::function<bool(const QByteArray&)> hook;
    return hook;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Case is ignored first and exact comparison breaks ties, so "A" and "a" keep a fixed order: "A"
// comes before "a".
bool lessNoCase(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

std::shared_ptr<FolderListing> readFolder(const QByteArray& linuxPath) {
    if (denyHook() && denyHook()(linuxPath)) return nullptr;
    const int fd = open(linuxPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto listing = std::make_shared<FolderListing>();
    struct stat folderStat;
    // isCurrent later compares against this time; when fstat fails it stays zero.
    if (fstat(fd, &folderStat) == 0) listing->modified = folderStat.st_mtim;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // fdopendir failed, so the descriptor is still ours to close; on success closedir closes
        // it.
        close(fd);
        return nullptr;
    }
    std::vector<std::pair<QString, bool>> folders;
    // The file system's own type field spares a stat per file; only links and unknown types need one.
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        const QByteArrayView bytes(name);
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        const bool isLink = entry->d_type == DT_LNK;
        // fstatat with flags 0 follows a link to its target, so a link to a folder is listed as a
        // folder and marked as a link; a broken link fails the call and is skipped.
        if (isLink || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, 0) != 0) continue;
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (!isFolder && !isFile) continue;
        if (!DriveMap::isWritableName(bytes)) continue;
        if (isFolder) {
            folders.emplace_back(QString::fromUtf8(bytes), isLink);
        } else {
            listing->files.append(QString::fromUtf8(bytes));
        }
    }
    closedir(dir);
    // Folders are sorted together with their link flags, then split apart, so folderIsLink stays
    // aligned index by index with folders.
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return lessNoCase(a.first, b.first); });
    listing->folders.reserve(folders.size());
    listing->folderIsLink.reserve(folders.size());
    for (auto& [name, link] : folders) {
        listing->folders.append(std::move(name));
        listing->folderIsLink.push_back(link);
    }
    std::sort(listing->files.begin(), listing->files.end(), lessNoCase);
    return listing;
}

// The last few reads: the directory box reads a folder and the file box asks for the same one right after.
class RecentReads {
public:
    std::shared_ptr<const FolderListing> find(const QByteArray& path) {
        for (auto it = m_reads.begin(); it != m_reads.end(); ++it) {
            if (it->first == path) return it->second;
        }
        return nullptr;
    }
    void remember(const QByteArray& path, std::shared_ptr<const FolderListing> listing) {
        m_reads.remove_if([&](const auto& read) { return read.first == path; });
        m_reads.emplace_front(path, std::move(listing));
        if (m_reads.size() > kKept) m_reads.pop_back();
    }

private:
    static constexpr size_t kKept = 8;
    std::list<std::pair<QByteArray, std::shared_ptr<const FolderListing>>> m_reads;
};

RecentReads& recentReads() {
    static RecentReads reads;
    return reads;
}

}  // namespace

std::shared_ptr<const FolderListing> read(const QByteArray& linuxPath) {
    // A cached listing is returned only while its folder keeps the same modification time;
    // otherwise the folder is read again and the new listing replaces the old entry.
    if (auto known = recentReads().find(linuxPath); known && isCurrent(*known, linuxPath)) return known;
    std::shared_ptr<const FolderListing> listing = readFolder(linuxPath);
    if (listing) recentReads().remember(linuxPath, listing);
    return listing;
}

bool isCurrent(const FolderListing& listing, const QByteArray& linuxPath) {
    if (denyHook() && denyHook()(linuxPath)) return false;
    struct stat st;
    return stat(linuxPath.constData(), &st) == 0 && S_ISDIR(st.st_mode) && sameTime(st.st_mtim, listing.modified);
}

void setDenyForTesting(std::function<bool(const QByteArray&)> deny) { denyHook() = std::move(deny); }

}  // namespace FolderReader
