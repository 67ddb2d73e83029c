#include "platform/controls/listbox.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>

#include "common/asciifold.h"
#include "platform/controls/focusmark.h"
#include "platform/controls/keycodes.h"
#include "platform/controls/listboxaccessible.h"
#include "platform/controls/viewbatcher.h"

namespace {
// Adds go in a thousand at a time as they come, and in lots of an eighth of the list once it is large: a lot
// rewrites most leaves of a large list however few entries it brings, so fewer, larger lots cost less in all
// (the tree of a million entries is rewritten eight times over instead of thirty). A lot goes in by slices of
// its key range, one for each thousand adds that follow it, so the window is held for one slice at a time:
// about 8 ms for 8 thousand entries in a tree of a million, where a whole lot would hold it for 100.
constexpr size_t kMaxWaiting = 1024;
constexpr size_t kMaxWaitingBytes = 1 << 18;
constexpr size_t kListPerLot = 8;
constexpr size_t kItemsPerSlice = 8 * 1024;
// Once adds stop for this long, what still waits goes in a slice per turn of the event loop; so it does when
// an add has waited this long while adds still trickle in (a slow disk), which fill no lot.
constexpr int kDrainAfterMs = 20;
constexpr qint64 kLongestWaitMs = 500;

// Floor division, for points above the first row.
int rowsDown(int y, int rowHeight) { return y >= 0 ? y / rowHeight : -((-y + rowHeight - 1) / rowHeight); }
}  // namespace

// Shows the published rows of a list box: the row count moves only when the view is told, so the view never
// sees rows it was not told about; each row shows whatever item is at that index now. Rows are reported as
// added or removed at the end: the view reads every row it paints from the items anyway, and the selection
// model's copy is rebuilt when the view catches up.
class ListBoxModel : public QAbstractListModel {
public:
    explicit ListBoxModel(const SortedStrings& items, QObject* parent)
        : QAbstractListModel(parent), m_items(items) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_published; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
        if (!index.isValid() || index.row() >= m_items.count()) return {};
        return m_items.at(index.row());
    }

    // Brings the row count up to date.
    void publish() {
        const int now = static_cast<int>(m_items.count());
        if (now > m_published) {
            beginInsertRows({}, m_published, now - 1);
            m_published = now;
            endInsertRows();
        } else if (now < m_published) {
            beginRemoveRows({}, now, m_published - 1);
            m_published = now;
            endRemoveRows();
        }
    }

private:
    const SortedStrings& m_items;
    int m_published = 0;
};

ListBox::ListBox(QWidget* parent) : QAbstractItemView(parent), m_model(new ListBoxModel(m_items, this)) {
    ListBoxAccessible::install();
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_batcher = new ViewBatcher(this, [this](bool urgent) { publish(urgent); });
    m_drainTimer = new QTimer(this);
    m_drainTimer->setSingleShot(true);
    connect(m_drainTimer, &QTimer::timeout, this, &ListBox::drain);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::takeSelectionFromView);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_syncing) m_focused = current.isValid() ? current.row() : -1;
        if (QAccessible::isActive() && current.isValid() && hasFocus()) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(current.row());
            QAccessible::updateAccessibility(&event);
        }
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit click(); });
}

ListBox::~ListBox() {
    if (m_accessible) m_accessible->m_box = nullptr;
}

bool ListBox::waitingLess(const Waiting& a, const Waiting& b) const {
    // Heads that differ order the texts as the items do: a text shorter than eight bytes is padded with
    // zeros, which puts it before the longer texts it begins.
    if (a.head != b.head) return a.head < b.head;
    return SortedStrings::compare(waitingText(a), waitingText(b)) < 0;
}

void ListBox::sortWaiting(bool all) const {
    const auto less = [this](const auto& a, const auto& b) { return waitingLess(a, b); };
    const size_t sortedEnd = m_waitingRuns.empty() ? 0 : m_waitingRuns.back();
    if (sortedEnd < m_waitingAt.size()) {
        // Stable, so equal texts keep their arrival order, as one-by-one adds would have.
        std::stable_sort(m_waitingAt.begin() + qsizetype(sortedEnd), m_waitingAt.end(), less);
        m_waitingRuns.push_back(m_waitingAt.size());
    }
    // A run merges with the one before once it is as long, so a lot is sorted bit by bit while it gathers;
    // the earlier run goes first among equals.
    while (m_waitingRuns.size() >= 2) {
        const size_t end = m_waitingRuns.back();
        const size_t mid = m_waitingRuns[m_waitingRuns.size() - 2];
        const size_t start = m_waitingRuns.size() >= 3 ? m_waitingRuns[m_waitingRuns.size() - 3] : 0;
        if (!all && mid - start > end - mid) break;
        std::inplace_merge(m_waitingAt.begin() + qsizetype(start), m_waitingAt.begin() + qsizetype(mid),
                           m_waitingAt.begin() + qsizetype(end), less);
        m_waitingRuns.pop_back();
        m_waitingRuns.back() = end;
    }
}

void ListBox::settle() const {
    if (isSettled()) return;
    if (m_lotMerged < m_lot.size() && !m_waitingAt.empty()) {
        // The lot's rest and the adds after it in one pass over the tree, the lot's first among equals.
        sortWaiting(true);
        std::vector<QByteArrayView> waiting;
        waiting.reserve(m_waitingAt.size());
        for (const auto& at : m_waitingAt) waiting.push_back(waitingText(at));
        std::vector<QByteArrayView> all;
        all.reserve(m_lot.size() - m_lotMerged + waiting.size());
        std::merge(m_lot.begin() + qsizetype(m_lotMerged), m_lot.end(), waiting.begin(), waiting.end(),
                   std::back_inserter(all),
                   [](QByteArrayView a, QByteArrayView b) { return SortedStrings::compare(a, b) < 0; });
        mergeIntoItems(all);
        m_waiting.clear();
        m_waitingAt.clear();
        m_waitingRuns.clear();
        m_lot.clear();
        m_lotMerged = 0;
    } else {
        finishLot();
        if (!m_waitingAt.empty()) {
            startLot();
            finishLot();
        }
    }
    releaseBuffers();
}

void ListBox::releaseBuffers() const {
    // A large list's lots leave buffers of megabytes; what comes after a settled list starts small.
    if (m_waiting.capacity() + m_lotText.capacity() < (1 << 20)) return;
    std::string().swap(m_waiting);
    std::string().swap(m_lotText);
    std::vector<Waiting>().swap(m_waitingAt);
    std::vector<QByteArrayView>().swap(m_lot);
    m_lotMerged = 0;
    m_waitingRuns.clear();
}

void ListBox::finishLot() const {
    if (m_lotMerged == m_lot.size()) return;
    mergeIntoItems(std::span(m_lot).subspan(m_lotMerged));
    m_lotMerged = m_lot.size();
}

void ListBox::startLot() const {
    sortWaiting(true);
    // The lot's text moves out of the way of the adds to come, which reuse the last lot's buffer.
    m_lotText.swap(m_waiting);
    m_lotSince = m_waitingSince;
    m_lot.clear();
    m_lot.reserve(m_waitingAt.size());
    for (const auto& at : m_waitingAt)
        m_lot.push_back(QByteArrayView(m_lotText.data() + at.offset, at.length));
    m_waiting.clear();
    m_waitingAt.clear();
    m_waitingRuns.clear();
    m_lotMerged = 0;
    // No more slices than the thousands of adds that will come before the next lot, so each lot is in
    // before the next begins.
    const size_t slices = std::clamp<size_t>((m_lot.size() + kItemsPerSlice - 1) / kItemsPerSlice, 1,
                                             std::max<size_t>(1, m_lot.size() / kMaxWaiting));
    m_lotSlice = (m_lot.size() + slices - 1) / slices;
}

void ListBox::mergeSlice() const {
    if (m_lotMerged == m_lot.size()) {
        if (m_waitingAt.empty()) return;
        startLot();
    }
    const size_t n = std::min(m_lotSlice, m_lot.size() - m_lotMerged);
    mergeIntoItems(std::span(m_lot).subspan(m_lotMerged, n));
    m_lotMerged += n;
}

void ListBox::mergeIntoItems(std::span<const QByteArrayView> sorted) const {
    QElapsedTimer clock;
    clock.start();
    if (m_focused >= 0) {
        // New items go after equal ones already here, so only those that sort before it move the focus.
        const QByteArray focused = m_items.utf8At(m_focused);
        const auto before = std::partition_point(sorted.begin(), sorted.end(), [&](QByteArrayView utf8) {
            return SortedStrings::compare(utf8, focused) < 0;
        });
        m_focused += static_cast<int>(before - sorted.begin());
    }
    m_items.insertSorted(sorted);
    const qint64 us = clock.nsecsElapsed() / 1000;
    ++m_work.merges;
    m_work.mergeUs += us;
    m_work.longestMergeUs = std::max(m_work.longestMergeUs, us);
}

int ListBox::count() const {
    // What waits counts as much as what is in: no need to merge it to know how many.
    return static_cast<int>(m_items.count() + qsizetype(m_lot.size() - m_lotMerged + m_waitingAt.size()));
}

QString ListBox::item(int i) const {
    settle();
    return i >= 0 && i < m_items.count() ? m_items.at(i) : QString();
}

bool ListBox::isSelected(int i) const {
    settle();
    return i >= 0 && i < m_items.count() && m_items.isSelected(i);
}

void ListBox::setSelected(int i, bool on) {
    settle();
    if (i < 0 || i >= m_items.count()) return;
    m_items.setSelected(i, on);
    changed();
}

int ListBox::focusedIndex() const {
    settle();
    return m_focused;
}

void ListBox::setFocusedIndex(int i) {
    settle();
    m_focused = i >= 0 && i < m_items.count() ? i : -1;
    changed();
}

void ListBox::addItem(const QString& text) { addItem({QStringView(text)}); }

void ListBox::addItem(std::initializer_list<QStringView> parts) {
    const size_t offset = m_waiting.size();
    size_t length = 0;
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (QStringView part : parts) {
        const size_t at = offset + length;
        m_waiting.resize(at + size_t(part.size()) * 3);
        char* end = encoder.appendToBuffer(m_waiting.data() + at, part);
        length = end - (m_waiting.data() + offset);
    }
    m_waiting.resize(offset + length);
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) {
        const auto c = i < length ? uchar(m_waiting[offset + i]) : uchar(0);
        head = head << 8 | foldAscii(c);
    }
    m_waitingAt.push_back({uint32_t(offset), uint32_t(length), head});
    if (m_waitingAt.size() == 1) m_waitingSince.start();
    m_addedSinceDrain = true;
    if (!m_drainTimer->isActive()) m_drainTimer->start(kDrainAfterMs);
    // A large list takes larger lots: each leaf of its tree a lot reaches is rewritten once, so a lot in
    // proportion to the list keeps the cost per entry the same however long the list grows.
    const size_t lot = std::max<size_t>(size_t(m_items.count()) / kListPerLot / kMaxWaiting, 1);
    if (m_waitingAt.size() >= kMaxWaiting * lot || m_waiting.size() >= kMaxWaitingBytes * lot) {
        // The lot before is in by now, unless long texts filled this one early.
        finishLot();
        mergeSlice();
    } else if (m_waitingAt.size() - (m_waitingRuns.empty() ? 0 : m_waitingRuns.back()) >= kMaxWaiting) {
        sortWaiting(false);
        if (m_lotMerged < m_lot.size()) mergeSlice();
    }
    changed();
}

void ListBox::removeItem(int i) {
    settle();
    if (i < 0 || i >= m_items.count()) return;
    m_items.removeAt(i);
    if (m_focused == i) {
        m_focused = -1;
    } else if (m_focused > i) {
        --m_focused;
    }
    changed();
}

void ListBox::clear() {
    m_waiting.clear();
    m_waitingAt.clear();
    m_waitingRuns.clear();
    m_lot.clear();
    m_lotMerged = 0;
    m_items.clear();
    m_focused = -1;
    m_contentWidth = 0;
    changed();
}

void ListBox::addAll(SortedStrings&& items) {
    settle();
    if (m_focused >= 0) {
        // Added items go after equal ones already here, so only those that sort before it move the focus.
        const QByteArray focused = m_items.utf8At(m_focused);
        qsizetype before = 0;
        items.forEach(
            [&](QByteArrayView utf8) { before += SortedStrings::compare(utf8, focused) < 0 ? 1 : 0; });
        m_focused += static_cast<int>(before);
    }
    m_items.insertAll(std::move(items));
    changed();
}

SortedStrings ListBox::takeSelected() {
    settle();
    if (m_focused >= 0) {
        // The focus stays on its item, or, when that is taken, goes to the item after it (the last when none
        // is): a keyboard user deleting goes on from where they were, and the list keeps a current item.
        qsizetype before = 0;
        m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
            before += std::max<qsizetype>(0, std::min<qsizetype>(last, m_focused - 1) - first + 1);
        });
        m_focused -= static_cast<int>(before);
    }
    SortedStrings taken = m_items.takeSelected();
    if (m_focused >= m_items.count()) m_focused = static_cast<int>(m_items.count()) - 1;
    changed();
    return taken;
}

SortedStrings ListBox::takeAll() {
    settle();
    SortedStrings taken = std::move(m_items);
    m_items = SortedStrings();
    m_focused = -1;
    m_contentWidth = 0;
    changed();
    return taken;
}

int ListBox::shownCount() const { return m_model->rowCount(); }

QString ListBox::shownItem(int row) const { return isShownRow(row) ? m_items.at(row) : QString(); }

bool ListBox::isShownSelected(int row) const { return isShownRow(row) && m_items.isSelected(row); }

void ListBox::setShownSelected(int row, bool on) {
    if (!isShownRow(row)) return;
    m_items.setSelected(row, on);
    changed();
}

void ListBox::setShownFocus(int row) {
    if (!isShownRow(row)) return;
    m_focused = row;
    changed();
}

void ListBox::catchUp() {
    if (!isSettled()) changed();
    m_batcher->flush();
}

void ListBox::changed() { m_batcher->schedule(); }

void ListBox::drain() {
    const QElapsedTimer& oldest = m_lotMerged < m_lot.size() ? m_lotSince : m_waitingSince;
    const bool stale = !isSettled() && oldest.isValid() && oldest.elapsed() >= kLongestWaitMs;
    if (m_addedSinceDrain && !stale) {
        // Adds still come, and merge their lots as they do.
        m_addedSinceDrain = false;
        m_drainTimer->start(kDrainAfterMs);
        return;
    }
    m_addedSinceDrain = false;
    mergeSlice();
    changed();
    if (isSettled()) {
        releaseBuffers();
        // The last of a search shows at once, not at the next batch.
        m_batcher->flush();
    } else {
        m_drainTimer->start(0);
    }
}

void ListBox::publish(bool urgent) {
    QElapsedTimer clock;
    clock.start();
    if (urgent) {
        settle();
    } else if (!isSettled()) {
        // The view shows what is merged so far, and stays due, so an event that comes before the rest is
        // in still finds the view current.
        changed();
    }
    ++m_work.publishes;
    m_syncing = true;
    // The view's copy of the selection goes first: a selection model adjusts every range it holds for each
    // change of rows; it is rebuilt from the items' own flags below.
    if (m_viewHasSelection) selectionModel()->clearSelection();
    m_viewHasSelection = false;
    const int before = shownCount();
    m_model->publish();
    if (m_accessible && shownCount() < before) m_accessible->rowsGone();
    if (m_items.selectedCount() > 0) {
        QItemSelection selection;
        m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
            selection.select(m_model->index(static_cast<int>(first)), m_model->index(static_cast<int>(last)));
            ++m_work.selectionRows;
        });
        selectionModel()->select(selection, QItemSelectionModel::Select);
        m_viewHasSelection = true;
    }
    if (m_focused >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(m_focused), QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_syncing = false;
    updateGeometries();
    viewport()->update();
    m_work.longestPublishUs = std::max(m_work.longestPublishUs, clock.nsecsElapsed() / 1000);
}

void ListBox::takeSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_syncing) return;
    settle();
    m_viewHasSelection = true;
    const int rows = count();
    auto apply = [&](const QItemSelection& ranges, bool on) {
        for (const QItemSelectionRange& range : ranges) {
            const int last = std::min(range.bottom(), rows - 1);
            if (range.top() == 0 && last == rows - 1) {
                m_items.setAllSelected(on);  // Ctrl+A on a large list
            } else {
                for (int row = range.top(); row <= last; ++row) m_items.setSelected(row, on);
            }
            m_work.selectionRows += std::max(0, last - range.top() + 1);
        }
    };
    apply(deselected, false);
    apply(selected, true);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(KeyCodes::of(event));
    const int before = m_focused;
    QAbstractItemView::keyPressEvent(event);
    if (m_focused != before && m_focused >= 0) emit click();
}

int ListBox::rowHeight() const {
    if (m_rowHeight <= 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral("Xg");
        option.features |= QStyleOptionViewItem::HasDisplay;
        m_rowHeight =
            std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }
    return m_rowHeight;
}

int ListBox::rowsPerPage() const { return std::max(1, viewport()->height() / rowHeight()); }

void ListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

QRect ListBox::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_model || index.row() >= shownCount()) return {};
    const qint64 y = qint64(index.row() - verticalScrollBar()->value()) * rowHeight();
    const int top = static_cast<int>(std::clamp<qint64>(y, -(1 << 28), 1 << 28));
    return {-horizontalOffset(), top, std::max(viewport()->width(), m_contentWidth), rowHeight()};
}

QModelIndex ListBox::indexAt(const QPoint& point) const {
    const int row = verticalScrollBar()->value() + rowsDown(point.y(), rowHeight());
    if (row < 0 || row >= shownCount()) return {};
    return m_model->index(row);
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= shownCount()) return;
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    const int page = rowsPerPage();
    int to = top;
    switch (hint) {
        case EnsureVisible:
            if (row < top) {
                to = row;
            } else if (row >= top + page) {
                to = row - page + 1;
            }
            break;
        case PositionAtTop:
            to = row;
            break;
        case PositionAtBottom:
            to = row - page + 1;
            break;
        case PositionAtCenter:
            to = row - page / 2;
            break;
    }
    verticalScrollBar()->setValue(to);
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = shownCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return m_model->index(cursorAction == MoveEnd ? rows - 1 : 0);
    int row = current.row();
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= rowsPerPage();
            break;
        case MovePageDown:
            row += rowsPerPage();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return m_model->index(std::clamp(row, 0, rows - 1));
}

int ListBox::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ListBox::verticalOffset() const { return verticalScrollBar()->value() * rowHeight(); }

bool ListBox::isIndexHidden(const QModelIndex&) const { return false; }

void ListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect r = rect.normalized();
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top + rowsDown(r.top(), rowHeight()));
    const int last = std::min(shownCount() - 1, top + rowsDown(r.bottom(), rowHeight()));
    QItemSelection selection;
    if (first <= last) selection.select(m_model->index(first), m_model->index(last));
    selectionModel()->select(selection, command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection& selection) const {
    const int top = verticalScrollBar()->value();
    const int bottom = top + rowsPerPage();  // one past the last row that may show
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last) continue;
        const QRect a = visualRect(m_model->index(first));
        const QRect b = visualRect(m_model->index(last));
        region += a.united(b);
    }
    return region;
}

void ListBox::updateGeometries() {
    const int page = rowsPerPage();
    verticalScrollBar()->setRange(0, std::max(0, shownCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    QAbstractItemView::updateGeometries();
}

void ListBox::scrollContentsBy(int dx, int dy) {
    // Vertical steps are rows.
    viewport()->scroll(dx, dy * rowHeight());
}

void ListBox::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {
    // The base class works out the changed rows' area row by row; the rows on screen are all there is to
    // paint.
    viewport()->update();
}

// The focus mark around an empty list comes and goes with the focus.
void ListBox::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void ListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = std::min<int>(shownCount(), int(m_items.count()));
    const int h = rowHeight();
    const int top = verticalScrollBar()->value();
    const int first = top + std::max(0, event->rect().top() / h);
    const int last = std::min(rows - 1, top + event->rect().bottom() / h);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool focus = hasFocus() || viewport()->hasFocus();
    QAbstractItemDelegate* delegate = itemDelegate();
    int widest = m_contentWidth;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (m_items.isSelected(row)) option.state |= QStyle::State_Selected;
        if (focus && row == current) option.state |= QStyle::State_HasFocus;
        delegate->paint(&painter, option, index);
        widest = std::max(widest, delegate->sizeHint(option, index).width());
        ++m_work.rowsPainted;
    }
    // With no row to show it by (an empty list, or none current), the focus shows around the list.
    if (focus && (rows == 0 || current < 0)) FocusMark::paint(painter, viewport()->rect());
    if (widest > m_contentWidth) {
        // A wider row than any before: the horizontal scroll bar needs room for it, after this paint.
        m_contentWidth = widest;
        QMetaObject::invokeMethod(this, &ListBox::updateGeometries, Qt::QueuedConnection);
    }
}
