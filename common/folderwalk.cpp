#include "common/folderwalk.h"

#include <vector>

#include "common/listentry.h"

void AddFolderFiles(WalkHost& host) {
    if (!host.isSearching()) return;
    const int n = host.fileCount();
    if (n == 0) return;
    const QString folder = host.filePath();
    for (int i = 0; i < n; ++i) host.addEntry(ListEntry::make(host.fileItem(i), folder));
}

namespace {

void walkBelow(WalkHost& host) {
    if (!host.isSearching()) return;
    // The subfolders as they are now, taken once: the box stands in other folders while the loop runs, and a
    // folder made or removed meanwhile must not shift which folder item i names.
    const int n = host.dirCount();
    std::vector<QString> subfolders;
    subfolders.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Links to folders are shown for browsing but not walked into: a link loop would never end.
        if (!host.dirItemIsLink(i)) subfolders.push_back(host.dirItem(i));
    }
    for (const QString& subfolder : subfolders) {
        // After a stop the rest of the loop would only wander through unrelated folders; each open level
        // still moves up below, so the boxes end where a finished search leaves them.
        if (!host.isSearching()) break;
        // A folder that vanished or cannot be opened is skipped: going on would walk the current folder
        // again.
        if (!host.setDirPath(subfolder)) continue;
        host.setFilePath(host.dirPath());
        walkBelow(host);
    }
    host.setDirPath(host.dirPath() + QStringLiteral("\\.."));
    host.yield();
}

}  // namespace

void WalkFolders(WalkHost& host) {
    if (!host.isSearching()) return;
    host.walkBegins();
    walkBelow(host);
    host.walkEnds();
}
