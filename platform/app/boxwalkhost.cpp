#include "platform/app/boxwalkhost.h"

#include "platform/app/app.h"
#include "platform/controls/dirbox.h"
#include "platform/controls/filebox.h"
#include "platform/controls/listbox.h"
#include "platform/files/drivemap.h"
#include "platform/files/folderreadahead.h"

BoxWalkHost::BoxWalkHost(DirBox& dir, FileBox& file, ListBox& list, std::function<bool()> isSearching)
    : m_dir(dir), m_file(file), m_list(list), m_isSearching(std::move(isSearching)) {}

BoxWalkHost::~BoxWalkHost() = default;

bool& BoxWalkHost::readAheadOn() {
    static bool on = true;
    return on;
}

QString BoxWalkHost::dirPath() const { return m_dir.path(); }
bool BoxWalkHost::setDirPath(const QString& path) { return m_dir.setPath(path); }
int BoxWalkHost::dirCount() const { return m_dir.count(); }
QString BoxWalkHost::dirItem(int i) const { return m_dir.item(i); }
QString BoxWalkHost::dirItemName(int i) const { return m_dir.itemName(i); }
bool BoxWalkHost::dirItemIsLink(int i) const { return m_dir.isLink(i); }
QString BoxWalkHost::filePath() const { return m_file.path(); }
void BoxWalkHost::setFilePath(const QString& path) {
    // The walk shows the file box the folder the directory box has just opened, which knows its Linux path
    // and holds it open.
    const QString dir = m_dir.path();
    if (path.size() == dir.size() && (path.constData() == dir.constData() || path == dir)) {
        m_file.setResolvedPath(dir, m_dir.linuxPath(), m_dir.folderFd());
        return;
    }
    m_file.setPath(path);
}
int BoxWalkHost::fileCount() const { return m_file.count(); }
QStringView BoxWalkHost::fileItem(int i) const { return m_file.itemView(i); }
void BoxWalkHost::addEntry(const QString& entry) { m_list.addItem(entry); }
void BoxWalkHost::addFileEntry(QStringView name, const QString& folder) {
    // ListEntry::make's entry, written straight into the list's waiting adds.
    m_list.addItem({name, u"@", folder});
}
void BoxWalkHost::yield() { App::yield(); }

void BoxWalkHost::walkBegins() {
    // A walk started from inside another (through a yield) goes on with the outer one's read-ahead: it
    // only guesses where to read, and what it guesses wrong the walk reads itself.
    if (m_walks++ > 0) return;
    if (!readAheadOn()) return;
    if (const auto root = DriveMap::toLinux(m_dir.path()))
        m_readAhead = std::make_unique<FolderReadAhead>(*root);
}

void BoxWalkHost::walkEnds() {
    if (--m_walks == 0) m_readAhead.reset();
}
