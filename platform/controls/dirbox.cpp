#include "platform/controls/dirbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>

#include "common/drivepath.h"
#include "platform/controls/focusmark.h"
#include "platform/controls/foldericons.h"
#include "platform/controls/viewbatcher.h"
#include "platform/files/drivemap.h"
#include "platform/files/longpath.h"

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kReadFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Open folders a box holds at most: its own and the ancestors just above it.
constexpr size_t kMaxKeptFolders = 32;
// A walk comes back up to each parent once per subfolder. A listing confirmed this recently is taken as it
// is, as the file box takes its own: asking the system each time cost a call per folder.
constexpr qint64 kTrustedListingMs = 200;

// A name that a drive path can hold as one folder: not empty, not "." or "..", no separator or NUL.
bool isPlainName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    return !name.contains(u'\\') && !name.contains(u'/') && !name.contains(QChar(0));
}

// Opens a folder by its whole path, where one call can take it.
int openByPath(const QByteArray& linuxPath, int flags = kFolderFlags) {
    return linuxPath.size() < PATH_MAX ? open(linuxPath.constData(), flags) : -1;
}

}  // namespace

// The rows the box shows: the ancestors from the root down, the open folder, then its subfolders one step
// further in. Rows are made when the view asks for them, so a folder of a hundred thousand subfolders costs
// nothing until it is drawn. The chain is the box's path and where each level ends in it, brought up to date
// from the first level that changed since the last time.
class DirBoxModel : public QAbstractListModel {
public:
    explicit DirBoxModel(QObject* parent)
        : QAbstractListModel(parent),
          m_open(FolderIcons::icon(FolderIcons::Kind::Open)),
          m_closed(FolderIcons::icon(FolderIcons::Kind::Closed)),
          m_link(FolderIcons::icon(FolderIcons::Kind::Link)) {}

    void show(const DirBox& box, size_t firstChanged) {
        beginResetModel();
        m_path = box.m_path;
        m_listing = box.m_levels.empty() ? nullptr : box.m_levels.back().listing;
        m_ends.resize(std::min({m_ends.size(), firstChanged, box.m_levels.size()}));
        for (size_t level = m_ends.size(); level < box.m_levels.size(); ++level)
            m_ends.push_back(box.m_levels[level].pathEnd);
        endResetModel();
    }
    int openRow() const { return int(m_ends.size()) - 1; }

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return int(m_ends.size()) + (m_listing ? int(m_listing->folders.size()) : 0);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || m_ends.empty()) return {};
        const int row = index.row();
        const int chain = int(m_ends.size());
        const bool ancestor = row < chain;
        const int sub = row - chain;
        switch (role) {
            // The name alone, so typing a name finds it and a screen reader reads no padding; the indent is
            // drawn (DepthDelegate).
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return name(row);
            case DirBox::kDepthRole:
                return std::min(ancestor ? row : chain, DirBox::kMaxIndentLevels);
            case Qt::DecorationRole:
                if (ancestor) return row == openRow() ? m_open : m_closed;
                return m_listing->folderIsLink.at(sub) ? m_link : m_closed;
            case Qt::ToolTipRole:
            case kPathRole:
                return ancestor ? m_path.left(m_ends[size_t(row)])
                                : DrivePath::join(m_path, m_listing->folders.at(sub).toString());
            default:
                return {};
        }
    }

private:
    // The root shows its whole path ("c:\"), every other row its own name.
    QString name(int row) const {
        const int chain = int(m_ends.size());
        if (row >= chain) return m_listing->folders.at(row - chain).toString();
        if (row == 0) return m_path.left(m_ends[0]);
        const qsizetype start = m_ends[size_t(row - 1)] + (row == 1 ? 0 : 1);
        return m_path.mid(start, m_ends[size_t(row)] - start);
    }

    QString m_path;
    std::vector<qsizetype> m_ends;
    std::shared_ptr<const FolderListing> m_listing;
    QIcon m_open, m_closed, m_link;
};

namespace {

// Draws each row shifted right by its depth, as the tree it shows.
class DepthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

private:
    // A level is as wide as three spaces were.
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
        return index.data(DirBox::kDepthRole).toInt() *
               option.fontMetrics.horizontalAdvance(QStringLiteral("   "));
    }
};

}  // namespace

DirBox::DirBox(QWidget* parent) : QListView(parent), m_model(new DirBoxModel(this)) {
    setModel(m_model);
    setItemDelegate(new DepthDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The icons come in more sizes than the rows' small one, which a list view would otherwise grow to.
    const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(iconSide, iconSide));
    m_batcher = new ViewBatcher(this, [this](bool) {
        m_model->show(*this, m_unpublishedFrom);
        m_unpublishedFrom = m_levels.size();
        setCurrentIndex(m_model->index(m_model->openRow(), 0));
    });
}

DirBox::~DirBox() { closeFrom(0); }

void DirBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // The open folder's row is current and selected at once, which the style draws the same focused or not.
    if (hasFocus()) {
        QPainter painter(viewport());
        FocusMark::paint(painter, viewport()->rect());
    }
}

void DirBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    viewport()->update();
}

void DirBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

QString DirBox::item(int i) const {
    if (i < 0 || i >= count()) return {};
    return DrivePath::join(m_path, m_levels.back().listing->folders.at(i).toString());
}

QString DirBox::itemName(int i) const {
    if (i < 0 || i >= count()) return {};
    return m_levels.back().listing->folders.at(i).toString();
}

bool DirBox::isLink(int i) const {
    return i >= 0 && i < count() && m_levels.back().listing->folderIsLink.at(i);
}

bool DirBox::setPath(const QString& drivePath) {
    if (!m_levels.empty()) {
        // The two moves of a walk, told apart without working out the whole path again: one folder down
        // ("c:\a" to "c:\a\b") and one up ("c:\a\b\..").
        const QStringView view(drivePath);
        const bool below = drivePath.size() > m_path.size() && view.startsWith(m_path);
        if (below) {
            const qsizetype nameStart = m_path.endsWith(u'\\') ? m_path.size() : m_path.size() + 1;
            if (nameStart == m_path.size() || drivePath[m_path.size()] == u'\\') {
                const QStringView name = view.sliced(nameStart);
                if (isPlainName(name)) return enterChild(drivePath, name);
            }
        }
        if (below && m_levels.size() >= 2 && drivePath.size() == m_path.size() + 3 && view.endsWith(u"\\.."))
            return moveUpTo(m_levels.size() - 2);
    }

    const auto normal = DrivePath::normalize(drivePath);
    if (!normal) return false;
    if (m_levels.empty()) return jumpTo(*normal);
    if (*normal == m_path) return reread();
    // An ancestor: one of the levels kept.
    if (m_path.startsWith(*normal) && (normal->endsWith(u'\\') || m_path[normal->size()] == u'\\')) {
        const auto level = std::lower_bound(m_levels.begin(), m_levels.end(), normal->size(),
                                            [](const Level& l, qsizetype end) { return l.pathEnd < end; });
        if (level != m_levels.end() && level->pathEnd == normal->size())
            return moveUpTo(size_t(level - m_levels.begin()));
    }
    // A subfolder named in a roundabout way ("c:\a\.\b").
    if (normal->size() > m_path.size() && normal->startsWith(m_path)) {
        const qsizetype nameStart = m_path.endsWith(u'\\') ? m_path.size() : m_path.size() + 1;
        const QStringView name = QStringView(*normal).sliced(nameStart);
        if ((nameStart == m_path.size() || (*normal)[m_path.size()] == u'\\') && isPlainName(name))
            return enterChild(*normal, name);
    }
    return jumpTo(*normal);
}

bool DirBox::enterChild(const QString& path, QStringView name) {
    // The Linux path in one piece, its last name read from it: a walk enters every folder of the tree.
    qsizetype nameAt = 0;
    const QByteArray linux = LongPath::child(m_linux, name, &nameAt);
    const char* nameUtf8 = linux.constData() + nameAt;
    const int parentFd = m_levels.back().fd;
    int fd = -1;
    bool opened = false;
    auto open = [&](int flags) {
        opened = true;
        fd = parentFd >= 0 ? openat(parentFd, nameUtf8, flags) : openByPath(linux, flags);
        return fd;
    };
    // Opened for reading if it has to be read here, so that the one descriptor serves the read and the box.
    auto listing = FolderReader::read(linux, 0, [&] { return open(kReadFlags); });
    if (!listing) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    // A folder with subfolders is held open for them to open relative to it and for coming back up; one
    // without needs no descriptor, and a walk that found it read ahead has then asked the system nothing.
    // The read-ahead's own descriptor, when it kept one, serves as well.
    std::shared_ptr<const HeldFolder> held;
    if (!opened && !listing->folders.isEmpty()) {
        if (listing->held) {
            held = listing->held;
            fd = held->fd();
        } else {
            open(kFolderFlags);
        }
    }
    Level level{path.size(), linux.size(), false, 0, 0, std::move(listing), fd, std::move(held)};
    level.currentAtMs = level.listing->readAtMs;
    // The read named the folder it listed; asking the open folder again would cost a call per folder.
    if (level.listing->identified) {
        level.known = true;
        level.device = level.listing->device;
        level.inode = level.listing->inode;
    } else if (struct stat st; fd >= 0 && !level.listing->folders.isEmpty() && fstat(fd, &st) == 0) {
        // Asked only of a folder with subfolders: coming back up from one of them checks it is the same.
        level.known = true;
        level.device = st.st_dev;
        level.inode = st.st_ino;
    }
    m_levels.push_back(std::move(level));
    // Deep down, ancestors far above let go of their descriptors: a chain of a hundred thousand folders
    // must not run out of them. Coming back up reopens them through "..".
    if (m_levels.size() > kMaxKeptFolders) {
        Level& far = m_levels[m_levels.size() - 1 - kMaxKeptFolders];
        closeLevel(far);
    }
    m_path = path;
    m_linux = linux;
    moved(m_levels.size() - 1);
    return true;
}

// Opens the ancestor at level through ".." from the nearest open level below it, checking at each step that
// it is the folder seen on the way down (a link followed down leads elsewhere up); *st is then the
// ancestor's. -1 when it cannot be reached that way.
int DirBox::openAncestor(size_t level, struct stat* st) const {
    size_t from = level + 1;
    while (from < m_levels.size() && m_levels[from].fd < 0) ++from;
    if (from >= m_levels.size()) return -1;
    int fd = -1;
    for (size_t at = from; at > level; --at) {
        const int up = openat(fd >= 0 ? fd : m_levels[from].fd, "..", kFolderFlags);
        if (fd >= 0) ::close(fd);
        fd = up;
        if (fd < 0) return -1;
        const Level& expected = m_levels[at - 1];
        if (!expected.known || fstat(fd, st) != 0 || st->st_dev != expected.device ||
            st->st_ino != expected.inode) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool DirBox::moveUpTo(size_t level) {
    const qint64 now = FolderReader::nowMs();
    if (Level& up = m_levels[level];
        up.fd >= 0 && up.listing && up.currentAtMs >= 0 && now - up.currentAtMs < kTrustedListingMs) {
        closeFrom(level + 1);
        m_levels.resize(level + 1);
        m_path.truncate(up.pathEnd);
        m_linux.truncate(up.linuxEnd);
        moved(level + 1);
        return true;
    }
    const QByteArray linux = m_linux.left(m_levels[level].linuxEnd);
    struct stat st {};
    // The folder held open since the way down is the one to go back to, whatever has been renamed since.
    int fd = m_levels[level].fd;
    if (fd >= 0 && fstat(fd, &st) != 0) {
        closeLevel(m_levels[level]);
        fd = -1;
    }
    bool checked = fd >= 0;  // st describes the folder: its listing is current if its time is unchanged
    const bool opensHere = !checked;
    if (opensHere) {
        fd = openAncestor(level, &st);
        checked = fd >= 0;
        if (fd < 0) fd = openByPath(linux);
    }
    const auto& kept = m_levels[level].listing;
    const bool current =
        kept && (checked ? FolderReader::isCurrent(*kept, st) : FolderReader::isCurrent(*kept, linux, fd));
    auto listing = current ? kept : FolderReader::read(linux, 0, fd);
    if (!listing) {
        if (opensHere && fd >= 0) ::close(fd);
        return false;
    }
    closeFrom(level + 1);
    m_levels.resize(level + 1);
    Level& open = m_levels.back();
    open.currentAtMs = current ? now : listing->readAtMs;
    open.listing = std::move(listing);
    open.fd = fd;
    if (checked || (fd >= 0 && fstat(fd, &st) == 0)) {
        open.known = true;
        open.device = st.st_dev;
        open.inode = st.st_ino;
    }
    m_path.truncate(open.pathEnd);
    m_linux = linux;
    moved(level + 1);
    return true;
}

bool DirBox::jumpTo(const QString& normal) {
    const auto linux = DriveMap::toLinux(normal);
    if (!linux) return false;
    const int fd = openByPath(*linux);
    auto listing = FolderReader::read(*linux, 0, fd);
    if (!listing) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    // Where each level ends, in the drive path and in the Linux one: names match one to one, and the Linux
    // path holds the drive's folder where the drive path holds "c:".
    const std::optional<QByteArray> root = DriveMap::toLinux(normal.left(3));
    std::vector<Level> levels;
    levels.push_back({3, root ? root->size() : 0, false, 0, 0, nullptr});
    qsizetype linuxAt = levels.back().linuxEnd;
    for (qsizetype at = 3; at < normal.size();) {
        qsizetype end = normal.indexOf(u'\\', at);
        if (end < 0) end = normal.size();
        qsizetype linuxEnd = linux->indexOf('/', linuxAt + 1);
        if (linuxEnd < 0) linuxEnd = linux->size();
        levels.push_back({end, linuxEnd, false, 0, 0, nullptr});
        linuxAt = linuxEnd;
        at = end + 1;
    }
    Level& open = levels.back();
    open.currentAtMs = listing->readAtMs;
    open.listing = std::move(listing);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        open.known = true;
        open.device = st.st_dev;
        open.inode = st.st_ino;
    }
    open.fd = fd;
    const bool changed = normal != m_path;
    closeFrom(0);
    m_levels = std::move(levels);
    m_path = normal;
    m_linux = *linux;
    if (changed) {
        moved(0);
    } else {
        m_unpublishedFrom = 0;
        m_batcher->schedule();
    }
    return true;
}

bool DirBox::reread() {
    auto listing = FolderReader::read(m_linux, 0, m_levels.back().fd);
    if (!listing) return false;
    m_levels.back().currentAtMs = listing->readAtMs;
    m_levels.back().listing = std::move(listing);
    // The same rows above; the subfolders below may differ.
    m_unpublishedFrom = std::min(m_unpublishedFrom, m_levels.size() - 1);
    m_batcher->schedule();
    return true;
}

void DirBox::closeFrom(size_t from) {
    for (size_t level = from; level < m_levels.size(); ++level) closeLevel(m_levels[level]);
}

void DirBox::closeLevel(Level& level) {
    if (level.held)
        level.held.reset();
    else if (level.fd >= 0)
        ::close(level.fd);
    level.fd = -1;
}

void DirBox::moved(size_t firstChangedLevel) {
    m_unpublishedFrom = std::min(m_unpublishedFrom, firstChangedLevel);
    m_batcher->schedule();
    emit changed();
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
