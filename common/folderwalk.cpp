#include "common/folderwalk.h"

#include "common/listentry.h"

void AddFolderFiles(WalkHost& host) {
    if (!host.isSearching()) return;
    const int n = host.fileCount();
    if (n == 0) return;
    const QString folder = host.filePath();
    for (int i = 0; i < n; ++i) host.addEntry(ListEntry::make(host.fileItem(i), folder));
}

void WalkFolders(WalkHost& host) {
    if (!host.isSearching()) return;
    // The count is taken once: the box stands in other folders while the loop runs.
    const int n = host.dirCount();
    const QString here = host.dirPath();
    for (int i = 0; i < n; ++i) {
        // After a stop the rest of the loop would only wander through unrelated folders; each open level
        // still moves up below, so the boxes end where a finished search leaves them.
        if (!host.isSearching()) break;
        // The box comes back here after each subfolder, unless the user browsed during a yield or a folder
        // above could not be reopened; item i must be this folder's, not another's.
        if (host.dirPath() != here && !host.setDirPath(here)) break;
        if (host.dirItemIsLink(i)) continue;
        // A folder that cannot be opened is skipped: going on would walk the current folder again, forever.
        if (!host.setDirPath(host.dirItem(i))) continue;
        host.setFilePath(host.dirPath());
        WalkFolders(host);
    }
    host.setDirPath(host.dirPath() + QStringLiteral("\\.."));
    host.yield();
}
