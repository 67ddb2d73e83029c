/*
 * Lists a folder's files that match a wildcard, several selectable at once. setPath reads the
 * listing; refilter rebuilds the matching names, and the batcher publishes them into a string
 * model. Calls that read or change the selection flush first, so row numbers match the latest
 * names.
 */
#include "platform/filebox.h"

#include <QMouseEvent>
#include <QStringListModel>

#include "common/drivepath.h"
#include "platform/drivemap.h"
#include "platform/viewbatcher.h"

namespace {
constexpr int kTrustedReadMs = 200;
}

FileBox::FileBox(QWidget* parent) : QListView(parent), m_model(new QStringListModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The whole filtered list is published at once, replacing the model's strings.
    m_batcher = new ViewBatcher(this, [this] { m_model->setStringList(m_files); });
}

bool FileBox::setPath(const QString& drivePath) {
    const auto normal = DrivePath::normalize(drivePath);
    if (!normal) return false;
    const auto linuxPath = DriveMap::toLinux(*normal);
    if (!linuxPath) return false;
    // The directory box has usually just read this folder.
    auto listing = FolderReader::read(*linuxPath, kTrustedReadMs);
    if (!listing) return false;
    const bool moved = *normal != m_path;
    m_path = *normal;
    m_listing = std::move(listing);
    refilter();
    if (moved) emit pathChanged();
    return true;
}

void FileBox::setPattern(const QString& pattern) {
    m_pattern = pattern;
    m_wildcard = Wildcard(pattern);
    refilter();
}

// Filters the kept listing, so a new pattern needs no new read.
void FileBox::refilter() {
    m_files.clear();
    if (m_listing) {
        m_files.reserve(m_listing->files.size());
        for (const QString& name : m_listing->files) {
            if (m_wildcard.matches(name)) m_files.append(name);
        }
    }
    // A new folder starts with nothing selected; the view catches up with the names in its next batch.
    if (selectionModel()->hasSelection() || selectionModel()->currentIndex().isValid()) {
        // The flush publishes the new names now and the clear applies to them; with nothing
        // selected the names wait for the batch.
        m_batcher->flush();
        selectionModel()->clear();
    }
    m_batcher->schedule();
}

bool FileBox::isSelected(int i) const {
    // Flushed so row i is a row of the latest names, not an older published list.
    m_batcher->flush();
    return i >= 0 && i < count() && selectionModel()->isSelected(m_model->index(i));
}

void FileBox::setSelected(int i, bool on) {
    if (i < 0 || i >= count()) return;
    m_batcher->flush();
    selectionModel()->select(m_model->index(i),
                             on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QString FileBox::fileName() const {
    m_batcher->flush();
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? item(current.row()) : QString();
}

void FileBox::mousePressEvent(QMouseEvent* event) {
    // Right gives 2, middle 4, every other button 1; a right press is not passed on, so it neither
    // selects nor moves the current row.
    const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
    emit mouseDown(button);
    if (button == 2) return;
    QListView::mousePressEvent(event);
}

void FileBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    // Only a double-click on a row counts, not one on empty space.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit doubleClick();
}
