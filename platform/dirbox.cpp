#include "platform/dirbox.h"

#include "platform/drivemap.h"
#include "platform/viewbatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>

#include <optional>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr qint64 kTrustedReadMs = 1000;

// "c:\a\b" is directly inside "c:\a"; "c:\a" directly inside "c:\".
bool isDirectlyInside(const QString& child, const QString& parent) {
    if (!child.startsWith(parent) || child.size() <= parent.size()) return false;
    const qsizetype nameStart = parent.endsWith(u'\\') ? parent.size() : parent.size() + 1;
    if (!parent.endsWith(u'\\') && child[parent.size()] != u'\\') return false;
    return child.indexOf(u'\\', nameStart) < 0;
}

}  // namespace

DirBox::DirBox(QWidget* parent) : QListView(parent), m_model(new QStandardItemModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_batcher = new ViewBatcher(this, [this] { publish(); });
}

QString DirBox::item(int i) const {
    if (i < 0 || i >= count()) return {};
    return DriveMap::join(m_path, m_listing->folders.at(i));
}

bool DirBox::isLink(int i) const { return i >= 0 && i < count() && m_listing->folderIsLink.at(i); }

bool DirBox::setPath(const QString& drivePath) {
    const auto normal = DriveMap::normalize(drivePath);
    if (!normal) return false;
    const auto linuxPath = DriveMap::toLinux(*normal);
    if (!linuxPath) return false;

    // Moving up to a folder whose listing was kept on the way down reuses it while the folder is unchanged.
    std::shared_ptr<const FolderListing> listing;
    std::optional<size_t> ancestor;
    for (size_t level = 0; level < m_above.size(); ++level) {
        if (m_above[level].path != *normal) continue;
        ancestor = level;
        const FolderListing& kept = *m_above[level].listing;
        // A walk comes back up from most folders within moments of reading them; only older reads are checked.
        if (FolderReader::nowMs() - kept.readAtMs < kTrustedReadMs || FolderReader::isCurrent(kept, *linuxPath)) {
            listing = m_above[level].listing;
        }
        break;
    }
    if (!listing) listing = FolderReader::read(*linuxPath);
    if (!listing) return false;

    if (ancestor) {
        m_above.resize(*ancestor);
    } else if (!m_path.isEmpty() && isDirectlyInside(*normal, m_path)) {
        m_above.push_back({m_path, m_listing});
    } else if (*normal != m_path) {
        m_above.clear();
    }
    const bool moved = *normal != m_path;
    m_path = *normal;
    m_listing = std::move(listing);
    m_batcher->schedule();
    if (moved) emit changed();
    return true;
}

void DirBox::publish() {
    m_model->clear();
    if (m_path.isEmpty()) return;
    QStyle* style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon link = style->standardIcon(QStyle::SP_DirLinkIcon);
    const QString indentUnit = QStringLiteral("   ");

    // The ancestors from the root down, then the open folder, then its subfolders one step further in.
    QStringList parts = m_path.mid(3).split(u'\\', Qt::SkipEmptyParts);
    QString path = m_path.left(3);
    QList<QStandardItem*> rows;
    auto addRow = [&](const QString& text, const QString& rowPath, const QIcon& icon, int depth) {
        auto* row = new QStandardItem(icon, indentUnit.repeated(depth) + text);
        row->setData(rowPath, kPathRole);
        row->setToolTip(rowPath);
        rows.append(row);
    };
    addRow(path, path, parts.isEmpty() ? open : closed, 0);
    for (int depth = 0; depth < parts.size(); ++depth) {
        path = DriveMap::join(path, parts[depth]);
        addRow(parts[depth], path, depth + 1 == parts.size() ? open : closed, depth + 1);
    }
    const int childDepth = static_cast<int>(parts.size()) + 1;
    const int current = static_cast<int>(rows.size()) - 1;
    for (int i = 0; i < count(); ++i) {
        addRow(m_listing->folders.at(i), item(i), isLink(i) ? link : closed, childDepth);
    }
    QStandardItem* root = m_model->invisibleRootItem();
    root->appendRows(rows);
    setCurrentIndex(m_model->index(current, 0));
}

void DirBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Opened here rather than through the view's activation, which some styles give a single click.
    if (event->button() == Qt::LeftButton) openRow(indexAt(event->position().toPoint()));
}

void DirBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openRow(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirBox::openRow(const QModelIndex& index) {
    const QString target = index.data(kPathRole).toString();
    if (!target.isEmpty()) setPath(target);
}
