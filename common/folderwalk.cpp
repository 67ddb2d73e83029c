#include "common/folderwalk.h"

#include <vector>

#include "common/drivepath.h"
#include "common/listentry.h"

QString WalkHost::dirItemName(int i) const {
    const QString item = dirItem(i);
    return item.mid(item.lastIndexOf(u'\\') + 1);
}

void WalkHost::addFileEntry(QStringView name, const QString& folder) {
    addEntry(ListEntry::make(name, folder));
}

void AddFolderFiles(WalkHost& host) {
    if (!host.isSearching()) return;
    const int n = host.fileCount();
    if (n == 0) return;
    const QString folder = host.filePath();
    for (int i = 0; i < n; ++i) host.addFileEntry(host.fileItem(i), folder);
}

namespace {

// One folder open in the walk, with the subfolders it had when the walk came to it.
struct Level {
    // Where the folder's path ends in the walk's path, or, in the rare case that a host showed a path that
    // does not continue its parent's, the path itself: keeping every level's full path would take memory
    // that grows with the square of the depth.
    qsizetype pathLength = 0;
    QString ownPath;
    // The subfolders as they were when the walk came to this folder, taken once: the box stands in other
    // folders while the level is open, and a folder made or removed meanwhile must not shift which folder
    // comes next. Names only, for the same reason as above.
    std::vector<QString> names;
    size_t next = 0;
};

class Walk {
public:
    explicit Walk(WalkHost& host) : m_host(host) {}

    void run() {
        open();
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            // After a stop the rest of the level would only wander through unrelated folders; each open level
            // still moves up below, so the boxes end where a finished search leaves them.
            if (level.next < level.names.size() && m_host.isSearching()) {
                const QString subfolder = DrivePath::join(pathOf(level), level.names[level.next++]);
                // A folder that vanished or cannot be opened is skipped: going on would walk the current
                // folder again.
                if (!m_host.setDirPath(subfolder)) continue;
                m_host.setFilePath(m_host.dirPath());
                if (m_host.isSearching()) open();
                continue;
            }
            m_levels.pop_back();
            m_host.setDirPath(m_host.dirPath() + QStringLiteral("\\.."));
            m_host.yield();
        }
    }

private:
    // The walk has come to the directory box's folder: a new level, with the folder's subfolders.
    void open() {
        Level level;
        const QString path = m_host.dirPath();
        const QStringView parent = m_levels.empty() ? QStringView() : pathOf(m_levels.back());
        if (m_levels.empty() || (path.size() > parent.size() && QStringView(path).startsWith(parent))) {
            m_path = path;
        } else {
            // Not below the parent as shown: the levels that read their path from the walk's keep their own.
            for (Level& above : m_levels) {
                if (above.ownPath.isNull()) above.ownPath = m_path.left(above.pathLength);
            }
            m_path = path;
        }
        level.pathLength = path.size();
        const int n = m_host.dirCount();
        level.names.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            // Links to folders are shown for browsing but not walked into: a link loop would never end.
            if (!m_host.dirItemIsLink(i)) level.names.push_back(m_host.dirItemName(i));
        }
        m_levels.push_back(std::move(level));
    }

    QStringView pathOf(const Level& level) const {
        return level.ownPath.isNull() ? QStringView(m_path).first(level.pathLength)
                                      : QStringView(level.ownPath);
    }

    WalkHost& m_host;
    std::vector<Level> m_levels;
    QString m_path;  // the path of the deepest level reached since the levels above it were opened
};

}  // namespace

void WalkFolders(WalkHost& host) {
    if (!host.isSearching()) return;
    host.walkBegins();
    Walk(host).run();
    host.walkEnds();
}
