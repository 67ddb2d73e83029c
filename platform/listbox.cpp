#include "platform/listbox.h"

#include "platform/viewbatcher.h"

#include <QAbstractListModel>
#include <QKeyEvent>

// Shows the published rows of a list box: the row count moves only when the view is told, so the view never
// sees rows it was not told about; each row shows whatever item is at that index now.
class ListBoxModel : public QAbstractListModel {
public:
    explicit ListBoxModel(const SortedStrings& items, QObject* parent) : QAbstractListModel(parent), m_items(items) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_published; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
        if (!index.isValid() || index.row() >= m_items.count()) return {};
        return m_items.at(index.row());
    }

    // Brings the row count up to date and marks every row as changed.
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
        if (now > 0) emit dataChanged(index(0), index(now - 1), {Qt::DisplayRole});
    }

private:
    const SortedStrings& m_items;
    int m_published = 0;
};

ListBox::ListBox(QWidget* parent)
    : QListView(parent), m_model(new ListBoxModel(m_items, this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_batcher = new ViewBatcher(this, [this] { publish(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::takeSelectionFromView);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncing) return;
        m_focused = current.isValid() ? current.row() : -1;
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit click(); });
}

ListBox::~ListBox() = default;

int ListBox::count() const { return static_cast<int>(m_items.count()); }

QString ListBox::item(int i) const { return i >= 0 && i < count() ? m_items.at(i) : QString(); }

bool ListBox::isSelected(int i) const { return i >= 0 && i < count() && m_items.isSelected(i); }

void ListBox::setSelected(int i, bool on) {
    if (i < 0 || i >= count()) return;
    m_items.setSelected(i, on);
    changed();
}

int ListBox::focusedIndex() const { return m_focused; }

void ListBox::setFocusedIndex(int i) {
    m_focused = i >= 0 && i < count() ? i : -1;
    changed();
}

void ListBox::addItem(const QString& text) {
    const qsizetype at = m_items.insert(text);
    if (m_focused >= at) ++m_focused;
    changed();
}

void ListBox::removeItem(int i) {
    if (i < 0 || i >= count()) return;
    m_items.removeAt(i);
    if (m_focused == i) {
        m_focused = -1;
    } else if (m_focused > i) {
        --m_focused;
    }
    changed();
}

void ListBox::clear() {
    m_items.clear();
    m_focused = -1;
    changed();
}

void ListBox::addAll(SortedStrings&& items) {
    // Where the focused item lands is not worth a search through a bulk merge.
    if (!items.isEmpty()) m_focused = -1;
    m_items.insertAll(std::move(items));
    changed();
}

SortedStrings ListBox::takeSelected() {
    SortedStrings taken = m_items.takeSelected();
    if (!taken.isEmpty()) m_focused = -1;
    changed();
    return taken;
}

SortedStrings ListBox::takeAll() {
    SortedStrings taken = std::move(m_items);
    m_items = SortedStrings();
    m_focused = -1;
    changed();
    return taken;
}

void ListBox::changed() { m_batcher->schedule(); }

void ListBox::publish() {
    m_syncing = true;
    m_model->publish();
    QItemSelection selection;
    m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
        selection.select(m_model->index(static_cast<int>(first)), m_model->index(static_cast<int>(last)));
    });
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (m_focused >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(m_focused), QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_syncing = false;
}

void ListBox::takeSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_syncing) return;
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom() && row < count(); ++row) m_items.setSelected(row, false);
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom() && row < count(); ++row) m_items.setSelected(row, true);
    }
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key() == Qt::Key_Delete ? 46 : event->key());
    const int before = m_focused;
    QListView::keyPressEvent(event);
    if (m_focused != before && m_focused >= 0) emit click();
}
