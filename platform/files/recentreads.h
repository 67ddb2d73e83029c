#pragma once

#include <QByteArray>
#include <list>
#include <memory>

struct FolderListing;

namespace FolderReader {

// The last few reads: the directory box reads a folder and the file box asks for the same one right after.
class RecentReads {
public:
    struct Read {
        QByteArray path;
        std::shared_ptr<const FolderListing> listing;
        qint64 atMs;
    };
    // atMs is when the listing was last known current; a caller that checks it again moves it on.
    Read* find(const QByteArray& path) {
        for (Read& read : m_reads) {
            if (read.path == path) return &read;
        }
        return nullptr;
    }
    void remember(const QByteArray& path, std::shared_ptr<const FolderListing> listing, qint64 atMs) {
        m_reads.remove_if([&](const Read& read) { return read.path == path; });
        m_reads.push_front({path, std::move(listing), atMs});
        if (m_reads.size() > kKept) m_reads.pop_back();
    }

private:
    static constexpr size_t kKept = 8;
    std::list<Read> m_reads;
};

// The one walk thread's reads.
inline RecentReads& recentReads() {
    static RecentReads reads;
    return reads;
}

}  // namespace FolderReader
