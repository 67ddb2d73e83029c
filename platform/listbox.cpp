/*
 * ListBox keeps its items in a SortedStrings, and single adds wait as UTF-8 in m_waiting, with
 * their places in m_waitingAt, until settle() sorts them and inserts them. Every reader calls
 * settle() first. Every change calls changed(), and the ViewBatcher built in the constructor is
 * given publish() to call. publish() brings ListBoxModel's row count up to date, then rebuilds the
 * view's selection and current index from the items' own flags and m_focused. While it runs,
 * m_syncing stops the selection model's signals from flowing back. The user's selection changes in
 * the view reach the items' flags through takeSelectionFromView.
 */
#include "platform/listbox.h"

#include "platform/viewbatcher.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QStringEncoder>

#include <algorithm>

namespace {
// Either limit makes addItem settle at once: a count of waiting texts, or 16 << 20 = 16,777,216
// bytes of waiting UTF-8.
constexpr size_t kMaxWaiting = 200'000;
constexpr size_t kMaxWaitingBytes = 16 << 20;
}  // namespace

// Shows the published rows of a list box: the row count moves only when the view is told, so the view never
// sees rows it was not told about; each row shows whatever item is at that index now.
class ListBoxModel : public QAbstractListModel {
public:
    explicit ListBoxModel(const SortedStrings& items, QObject* parent) : QAbstractListModel(parent), m_items(items) {}

    // The row count is the count last published, not the live item count. A valid parent has no
    // children, because the list is flat.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_published; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
        // Items can be fewer than the published rows between a removal and the next publish, so
        // rows past the live count show nothing.
        if (!index.isValid() || index.row() >= m_items.count()) return {};
        return m_items.at(index.row());
    }

    // Brings the row count up to date and marks every row as changed.
    void publish() {
        // Example: with 5 rows published and 8 items, rows 5 to 7 are inserted, and m_published
        // becomes 8.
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
        // Every row is marked changed because a sorted insert or removal shifts the text at every
        // index after it.
        if (now > 0) emit dataChanged(index(0), index(now - 1), {Qt::DisplayRole});
    }

private:
    // The model holds a reference to the ListBox's items, so it reads them live rather than
    // keeping a copy.
    const SortedStrings& m_items;
    int m_published = 0;
};

ListBox::ListBox(QWidget* parent)
    : QListView(parent), m_model(new ListBoxModel(m_items, this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Changes are not pushed to the view one by one; the batcher is given publish() as its
    // callback.
    m_batcher = new ViewBatcher(this, [this] { publish(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::takeSelectionFromView);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // publish() sets the current index itself, so the resulting signal is ignored and
        // m_focused stays as ListBox set it.
        if (m_syncing) return;
        m_focused = current.isValid() ? current.row() : -1;
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit click(); });
}

ListBox::~ListBox() = default;

// settle() is const but changes mutable members, so const readers such as count() can bring the
// items up to date.
void ListBox::settle() const {
    if (m_waitingAt.empty()) return;
    auto text = [this](const std::pair<uint32_t, uint32_t>& at) {
        // The views point into m_waiting, which stays unchanged until the loop has finished.
        return QByteArrayView(m_waiting.data() + at.first, at.second);
    };
    // Stable, so equal texts keep their arrival order, as one-by-one adds would have.
    std::stable_sort(m_waitingAt.begin(), m_waitingAt.end(),
                     [&](const auto& a, const auto& b) { return SortedStrings::compare(text(a), text(b)) < 0; });
    for (const auto& at : m_waitingAt) {
        const qsizetype index = m_items.insertUtf8(text(at));
        // An insert at or before the focused row pushes it down. Example: focus 3, insert at 3,
        // focus becomes 4.
        if (m_focused >= index) ++m_focused;
    }
    m_waiting.clear();
    m_waitingAt.clear();
}

int ListBox::count() const {
    settle();
    return static_cast<int>(m_items.count());
}

// count() settles the waiting adds, so the index refers to the sorted items.
QString ListBox::item(int i) const { return i >= 0 && i < count() ? m_items.at(i) : QString(); }

bool ListBox::isSelected(int i) const { return i >= 0 && i < count() && m_items.isSelected(i); }

void ListBox::setSelected(int i, bool on) {
    if (i < 0 || i >= count()) return;
    m_items.setSelected(i, on);
    changed();
}

int ListBox::focusedIndex() const {
    settle();
    return m_focused;
}

void ListBox::setFocusedIndex(int i) {
    // An index out of range clears the focus to -1.
    m_focused = i >= 0 && i < count() ? i : -1;
    changed();
}

void ListBox::addItem(const QString& text) {
    const size_t offset = m_waiting.size();
    // Three bytes per UTF-16 unit is room for the longest UTF-8 the encoder can write. Example:
    // "é" reserves 3 bytes, and the buffer is trimmed to the 2 actually written.
    m_waiting.resize(offset + size_t(text.size()) * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* end = encoder.appendToBuffer(m_waiting.data() + offset, text);
    const size_t length = end - (m_waiting.data() + offset);
    m_waiting.resize(offset + length);
    m_waitingAt.emplace_back(uint32_t(offset), uint32_t(length));
    // A bounded wait: the waiting texts never grow much beyond one large folder's worth.
    if (m_waitingAt.size() >= kMaxWaiting || m_waiting.size() >= kMaxWaitingBytes) settle();
    changed();
}

void ListBox::removeItem(int i) {
    if (i < 0 || i >= count()) return;
    m_items.removeAt(i);
    // Example: with focus 5, removing row 2 moves the focus to 4; removing row 5 clears it.
    if (m_focused == i) {
        m_focused = -1;
    } else if (m_focused > i) {
        --m_focused;
    }
    changed();
}

void ListBox::clear() {
    // Waiting adds are dropped without being sorted in, since everything goes anyway.
    m_waiting.clear();
    m_waitingAt.clear();
    m_items.clear();
    m_focused = -1;
    changed();
}

void ListBox::addAll(SortedStrings&& items) {
    // Waiting adds are settled first, so m_focused indexes the same items that utf8At reads.
    settle();
    if (m_focused >= 0) {
        // Added items go after equal ones already here, so only those that sort before it move the focus.
        const QByteArray focused = m_items.utf8At(m_focused);
        qsizetype before = 0;
        // Only items that compare strictly less are counted, because equal ones are placed after
        // the focused item.
        items.forEach([&](QByteArrayView utf8) { before += SortedStrings::compare(utf8, focused) < 0 ? 1 : 0; });
        m_focused += static_cast<int>(before);
    }
    m_items.insertAll(std::move(items));
    changed();
}

SortedStrings ListBox::takeSelected() {
    settle();
    // A selected focused item leaves with the selection, so the focus is cleared.
    if (m_focused >= 0 && m_items.isSelected(m_focused)) {
        m_focused = -1;
    } else if (m_focused >= 0) {
        qsizetype before = 0;
        m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
            // The focused row is not selected here, so a run that ends before it lies wholly
            // before it. Example: focus 10 with runs 2–4 and 12–13 gives before = 3, and the focus
            // becomes 7.
            if (last < m_focused) before += last - first + 1;
        });
        m_focused -= static_cast<int>(before);
    }
    SortedStrings taken = m_items.takeSelected();
    changed();
    return taken;
}

SortedStrings ListBox::takeAll() {
    settle();
    SortedStrings taken = std::move(m_items);
    // The moved-from member is given a fresh empty value, so the box is left empty.
    m_items = SortedStrings();
    m_focused = -1;
    changed();
    return taken;
}

void ListBox::changed() { m_batcher->schedule(); }

void ListBox::publish() {
    settle();
    m_syncing = true;
    // The view's selection goes first: a selection model adjusts every range it holds for each removal,
    // which with many ranges takes minutes; it is rebuilt from the items' own flags below anyway.
    selectionModel()->clear();
    // The row count is fixed before any selection range or current index refers to a row.
    m_model->publish();
    QItemSelection selection;
    // Each run of selected items becomes one range, so the whole selection is applied in a single
    // select call.
    m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
        selection.select(m_model->index(static_cast<int>(first)), m_model->index(static_cast<int>(last)));
    });
    if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
    if (m_focused >= 0) {
        // NoUpdate moves the current index without changing the selection just applied.
        selectionModel()->setCurrentIndex(m_model->index(m_focused), QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_syncing = false;
}

void ListBox::takeSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_syncing) return;
    settle();
    for (const QItemSelectionRange& range : deselected) {
        // Rows past the settled count are skipped, since the view may still show rows that have
        // since been removed.
        for (int row = range.top(); row <= range.bottom() && row < count(); ++row) m_items.setSelected(row, false);
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom() && row < count(); ++row) m_items.setSelected(row, true);
    }
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Delete is passed as 46; every other key passes its Qt key code.
    emit keyDown(event->key() == Qt::Key_Delete ? 46 : event->key());
    const int before = m_focused;
    QListView::keyPressEvent(event);
    // The base class moves the current index, which updates m_focused through the currentChanged
    // handler; a move by keyboard to a valid row is reported as a click.
    if (m_focused != before && m_focused >= 0) emit click();
}
