/*
 * Forwards the walk's host calls to three boxes: folder questions go to the DirBox, file questions
 * to the FileBox, and found entries to the ListBox. yield is passed on to App::yield.
 */
#include "platform/boxwalkhost.h"

#include "platform/app.h"
#include "platform/dirbox.h"
#include "platform/filebox.h"
#include "platform/listbox.h"

// The boxes are held by reference and must outlive the host; isSearching is only stored here.
BoxWalkHost::BoxWalkHost(DirBox& dir, FileBox& file, ListBox& list, std::function<bool()> isSearching)
    : m_dir(dir), m_file(file), m_list(list), m_isSearching(std::move(isSearching)) {}

QString BoxWalkHost::dirPath() const { return m_dir.path(); }
bool BoxWalkHost::setDirPath(const QString& path) { return m_dir.setPath(path); }
int BoxWalkHost::dirCount() const { return m_dir.count(); }
QString BoxWalkHost::dirItem(int i) const { return m_dir.item(i); }
bool BoxWalkHost::dirItemIsLink(int i) const { return m_dir.isLink(i); }
QString BoxWalkHost::filePath() const { return m_file.path(); }
void BoxWalkHost::setFilePath(const QString& path) { m_file.setPath(path); }
int BoxWalkHost::fileCount() const { return m_file.count(); }
QString BoxWalkHost::fileItem(int i) const { return m_file.item(i); }
void BoxWalkHost::addEntry(const QString& entry) { m_list.addItem(entry); }
void BoxWalkHost::yield() { App::yield(); }
