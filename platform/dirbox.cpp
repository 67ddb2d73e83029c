/*
 * Shows a folder as a list: its ancestors from the drive root down, the open folder, then its
 * subfolders. setPath checks and maps the drive path, gets a listing (reusing one kept for a
 * folder above where it may), updates the stack of kept listings and asks the batcher to publish.
 * The batcher's publish resets the model from m_path and m_listing and selects the open folder's
 * row. A double-click or Enter reads the row's full path back through kPathRole and opens it
 * through setPath.
 */
#include "platform/dirbox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <optional>

#include "common/drivepath.h"
#include "platform/drivemap.h"
#include "platform/viewbatcher.h"

namespace {

// Role carrying a row's full drive path, which openRow reads to open that row.
constexpr int kPathRole = Qt::UserRole + 1;
// A kept listing read less than this many milliseconds ago is reused without asking whether the
// folder changed.
constexpr qint64 kTrustedReadMs = 1000;

// "c:\a\b" is directly inside "c:\a"; "c:\a" directly inside "c:\".
bool isDirectlyInside(const QString& child, const QString& parent) {
    // Needs both a shared prefix and a longer child.
    if (!child.startsWith(parent) || child.size() <= parent.size()) return false;
    const qsizetype nameStart = parent.endsWith(u'\\') ? parent.size() : parent.size() + 1;
    // Example: child "c:\ab" and parent "c:\a" share a prefix, but child[4] is 'b', so the child
    // is not inside.
    if (!parent.endsWith(u'\\') && child[parent.size()] != u'\\') return false;
    // Example: for "c:\a\b" in "c:\a", nameStart is 5 and no backslash follows, so true; "c:\a\b"
    // in "c:\" finds one at 4, so false.
    return child.indexOf(u'\\', nameStart) < 0;
}

}  // namespace

// The rows the box shows: the ancestors from the root down, the open folder, then its subfolders one step
// further in. Rows are made when the view asks for them, so a folder of a hundred thousand subfolders costs
// nothing until it is drawn.
class DirBoxModel : public QAbstractListModel {
public:
    // The three icons are taken from the application style once, not on each data() call.
    explicit DirBoxModel(QObject* parent) : QAbstractListModel(parent) {
        QStyle* style = QApplication::style();
        m_open = style->standardIcon(QStyle::SP_DirOpenIcon);
        m_closed = style->standardIcon(QStyle::SP_DirClosedIcon);
        m_link = style->standardIcon(QStyle::SP_DirLinkIcon);
    }

    // The reset drops every row and the view's selection; the chain is rebuilt from path's first
    // three characters, the root, so "c:\a\b" gives "c:\", "c:\a", "c:\a\b".
    void show(const QString& path, std::shared_ptr<const FolderListing> listing) {
        beginResetModel();
        m_listing = std::move(listing);
        m_chain.clear();
        if (!path.isEmpty()) {
            QString at = path.left(3);
            m_chain << at;
            for (const QString& part : path.mid(3).split(u'\\', Qt::SkipEmptyParts)) {
                at = DrivePath::join(at, part);
                m_chain << at;
            }
        }
        endResetModel();
    }
    // The open folder is the chain's last row; -1 while the chain is empty.
    int openRow() const { return int(m_chain.size()) - 1; }

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return int(m_chain.size()) + (m_listing ? int(m_listing->folders.size()) : 0);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = index.row();
        // Rows below the chain are subfolders: sub counts from 0 at the first of them, and all
        // take the open folder's depth plus one.
        const bool ancestor = row < m_chain.size();
        const int depth = ancestor ? row : int(m_chain.size());
        const int sub = row - int(m_chain.size());
        const QString path =
            ancestor ? m_chain.at(row)
                     : DrivePath::join(m_chain.constLast(), m_listing->folders.at(sub).toString());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: {
                // The root row shows its whole path, such as "c:\"; every other row only its last
                // name.
                const QString name = ancestor && row == 0 ? path : path.mid(path.lastIndexOf(u'\\') + 1);
                // Three spaces per level: a row at depth 2 is led by six spaces.
                return QStringLiteral("   ").repeated(depth) + name;
            }
            case Qt::DecorationRole:
                if (ancestor) return row == openRow() ? m_open : m_closed;
                return m_listing->folderIsLink.at(sub) ? m_link : m_closed;
            case Qt::ToolTipRole:
            // Tooltip and path role both give the full path, so hovering shows exactly what a
            // double-click would open.
            case kPathRole:
                return path;
            default:
                return {};
        }
    }

private:
    QStringList m_chain;
    std::shared_ptr<const FolderListing> m_listing;
    QIcon m_open, m_closed, m_link;
};

DirBox::DirBox(QWidget* parent) : QListView(parent), m_model(new DirBoxModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The reset clears the current index, so the open folder's row is made current again after
    // each publish.
    m_batcher = new ViewBatcher(this, [this] {
        m_model->show(m_path, m_listing);
        setCurrentIndex(m_model->index(m_model->openRow(), 0));
    });
}

// i counts subfolders only, from 0, not model rows, which begin with the ancestors.
QString DirBox::item(int i) const {
    if (i < 0 || i >= count()) return {};
    return DrivePath::join(m_path, m_listing->folders.at(i).toString());
}

bool DirBox::isLink(int i) const { return i >= 0 && i < count() && m_listing->folderIsLink.at(i); }

bool DirBox::setPath(const QString& drivePath) {
    const auto normal = DrivePath::normalize(drivePath);
    if (!normal) return false;
    const auto linuxPath = DriveMap::toLinux(*normal);
    if (!linuxPath) return false;

    // Moving up to a folder whose listing was kept on the way down reuses it while the folder is unchanged.
    std::shared_ptr<const FolderListing> listing;
    // Level of m_above that matches the new path, found even when its listing turns out to be
    // stale.
    std::optional<size_t> ancestor;
    for (size_t level = 0; level < m_above.size(); ++level) {
        if (m_above[level].path != *normal) continue;
        ancestor = level;
        const FolderListing& kept = *m_above[level].listing;
        // A walk comes back up from most folders within moments of reading them; only older reads are
        // checked.
        if (FolderReader::nowMs() - kept.readAtMs < kTrustedReadMs ||
            FolderReader::isCurrent(kept, *linuxPath)) {
            listing = m_above[level].listing;
        }
        break;
    }
    // A stale kept listing or no kept one at all means a fresh read; failing here returns before
    // any member changes.
    if (!listing) listing = FolderReader::read(*linuxPath);
    if (!listing) return false;

    if (ancestor) {
        m_above.resize(*ancestor);
    } else if (!m_path.isEmpty() && isDirectlyInside(*normal, m_path)) {
        // Stepping one level down keeps the folder being left.
        m_above.push_back({m_path, m_listing});
    } else if (*normal != m_path) {
        // A jump elsewhere drops the kept levels; reopening the same folder keeps them.
        m_above.clear();
    }
    // The batcher publishes even when the folder is unchanged, so a reread listing reaches the
    // view; changed fires only on a move.
    const bool moved = *normal != m_path;
    m_path = *normal;
    m_listing = std::move(listing);
    m_batcher->schedule();
    if (moved) emit changed();
    return true;
}

// A click on empty space gives an invalid index whose path is empty, so nothing opens.
void DirBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Opened here rather than through the view's activation, which some styles give a single click.
    if (event->button() == Qt::LeftButton) openRow(indexAt(event->position().toPoint()));
}

// Enter opens the current row; every other key goes to the list view.
void DirBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openRow(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

// Ancestor rows carry paths too, so opening one moves up and can reuse its kept listing.
void DirBox::openRow(const QModelIndex& index) {
    const QString target = index.data(kPathRole).toString();
    if (!target.isEmpty()) setPath(target);
}
