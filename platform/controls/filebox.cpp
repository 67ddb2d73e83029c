/*
 * Lists a folder's files that match a wildcard. setPath turns a drive path into a canonical one
 * and a Linux one, and setResolvedPath reads the folder and keeps the listing. refilter keeps the
 * matches as indices into that listing, sorted, and schedules the batcher, which later copies the
 * names into the list model. Queries that map a row to a selection flush the batcher first, so the
 * model's rows line up with m_matches. The mouse and key handlers turn input into this box's
 * signals.
 */
#include "platform/controls/filebox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringListModel>
#include <algorithm>

#include "common/drivepath.h"
#include "platform/controls/keycodes.h"
#include "platform/controls/viewbatcher.h"
#include "platform/files/drivemap.h"

namespace {
constexpr int kTrustedReadMs = 200;
}

FileBox::FileBox(QWidget* parent) : QListView(parent), m_model(new QStringListModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The batch ignores its flag and rebuilds the whole string list from m_matches.
    m_batcher = new ViewBatcher(this, [this](bool) {
        QStringList names;
        names.reserve(count());
        for (int i = 0; i < count(); ++i) names.append(item(i));
        m_model->setStringList(names);
    });
}

bool FileBox::setPath(const QString& drivePath) {
    const auto normal = DrivePath::normalize(drivePath);
    // Either step failing returns before any member changes; -1 tells the read there is no open
    // folder.
    if (!normal) return false;
    const auto linuxPath = DriveMap::toLinux(*normal);
    if (!linuxPath) return false;
    return setResolvedPath(*normal, *linuxPath, -1);
}

bool FileBox::setResolvedPath(const QString& canonicalPath, const QByteArray& linuxPath, int folderFd) {
    // The directory box has usually just read this folder.
    auto listing = FolderReader::read(linuxPath, kTrustedReadMs, folderFd);
    // A failed read keeps the old path, listing and matches.
    if (!listing) return false;
    // Compared before m_path is set: rereading the same folder refreshes the files but raises no
    // pathChanged.
    const bool moved = canonicalPath != m_path;
    m_path = canonicalPath;
    m_listing = std::move(listing);
    refilter();
    if (moved) emit pathChanged();
    return true;
}

void FileBox::setPattern(const QString& pattern) {
    m_pattern = pattern;
    // Built once per pattern, not once per folder or file.
    m_wildcard = Wildcard(pattern);
    refilter();
}

void FileBox::refilter() {
    m_matches.clear();
    if (m_listing) {
        for (qsizetype i = 0; i < m_listing->files.size(); ++i) {
            // Indices rather than copies, so itemView returns views into the listing.
            if (m_wildcard.matches(m_listing->files.at(i))) m_matches.push_back(i);
        }
        m_listing->files.sortIndices(m_matches);
    }
    // A new folder starts with nothing selected; the view catches up with the names in its next batch.
    if (selectionModel()->hasSelection() || selectionModel()->currentIndex().isValid()) {
        m_batcher->flush();
        selectionModel()->clear();
    }
    m_batcher->schedule();
}

bool FileBox::isSelected(int i) const {
    // Flushed so the model has count() rows and row i is item(i).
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
    // Any other button, such as back or forward, counts as left, 1.
    const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
    emit mouseDown(button);
    // Not passed on, so a right press moves neither the selection nor the current row.
    if (button == 2) return;
    QListView::mousePressEvent(event);
}

void FileBox::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is ignored, so keypad Enter counts as plain Enter.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Insert) {
        emit keyDown(KeyCodes::Insert);
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit keyDown(KeyCodes::Return);
        event->accept();
        return;
    }
    // Shift+F10 is the menu key's other name; Qt makes a menu event of the Menu key only.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        openMenuByKey();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
    // A plain move selects the row it lands on, as an extended-selection list does, also when the row does
    // not change (Home on the first file): Insert then adds what the user sees focused.
    static constexpr int kMoves[] = {Qt::Key_Home, Qt::Key_End,    Qt::Key_Up,
                                     Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    // Example: Home on the first file with nothing selected leaves row 0 current but unselected,
    // and this selects it alone.
    if (plain && std::find(std::begin(kMoves), std::end(kMoves), event->key()) != std::end(kMoves) &&
        currentIndex().isValid() && !selectionModel()->isSelected(currentIndex())) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    }
}

void FileBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A mouse-reason event does nothing, since the right press already raised mouseDown.
    if (event->reason() == QContextMenuEvent::Keyboard) openMenuByKey();  // a right click acts at once
}

void FileBox::openMenuByKey() {
    const QRect current = visualRect(currentIndex());
    // With no current row, the menu opens at the viewport's top-left corner.
    const QPoint at = current.isValid() ? current.bottomLeft() : QPoint(0, 0);
    emit menuKey(viewport()->mapToGlobal(at));
}

void FileBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, and the signal is raised only for a left double-click that
    // lands on a row.
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit doubleClick();
}
