/*
 * Presents the list box to assistive tools as a one-column table whose rows are the rows the view
 * shows (shownCount), not the adds still waiting to merge. The list's interface makes row
 * interfaces on demand, registers them with Qt's accessibility cache and keeps at most kKeptRows
 * of them, evicting the oldest made first but never the row just asked for or the focused one.
 * Text and selection queries go through shownItem, isShownSelected and the items' selected runs,
 * so a query merges nothing that waits. The constructor and destructor set and clear the list
 * box's pointer to this interface, and the list box calls rowsGone when shown rows go, so no row
 * interface outlives its row.
 */
#include "platform/controls/listboxaccessible.h"

#include <QWidget>
#include <QWindow>

#include "platform/controls/accessiblefactory.h"
#include "platform/controls/listbox.h"

ListBoxAccessible::ListBoxAccessible(ListBox* list)
    : QAccessibleWidget(list, QAccessible::List), m_box(list) {
    // The list box uses this pointer to call rowsGone when rows go.
    list->m_accessible = this;
}

ListBoxAccessible::~ListBoxAccessible() {
    // The list box forgets this interface when it goes, so m_box is either alive or null.
    if (m_box) m_box->m_accessible = nullptr;
    // Each cached row was registered by child(), so its id is deleted here.
    for (const auto& [row, id] : m_rows) QAccessible::deleteAccessibleInterface(id);
}

void ListBoxAccessible::install() { installAccessibleFactory<ListBoxAccessible, ListBox>(); }

ListBox* ListBoxAccessible::list() const { return static_cast<ListBox*>(widget()); }

void* ListBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Only the table interface is added, so tools see the list as a table with one column.
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ListBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

int ListBoxAccessible::childCount() const { return list()->shownCount(); }

int ListBoxAccessible::rowCount() const { return list()->shownCount(); }

QAccessibleInterface* ListBoxAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    auto at = m_rows.find(index);
    if (at == m_rows.end()) {
        auto* row = new ListBoxRowAccessible(list(), index);
        at = m_rows.emplace(index, QAccessible::registerAccessibleInterface(row)).first;
        m_madeOrder.push_back(index);
        const int focused = list()->currentIndex().isValid() ? list()->currentIndex().row() : -1;
        // The loop takes entries from the front of the make order. A kept row (the new one or the
        // focused one) goes to the back and the loop moves on. For example, with kKeptRows rows
        // cached and one more made, the oldest is deleted unless it is focused, in which case the
        // next oldest goes.
        while (m_rows.size() > kKeptRows && !m_madeOrder.empty()) {
            const int oldest = m_madeOrder.front();
            m_madeOrder.pop_front();
            if (oldest == index || oldest == focused) {
                m_madeOrder.push_back(oldest);
                continue;
            }
            const auto gone = m_rows.find(oldest);
            if (gone == m_rows.end()) continue;  // went with the end of the list
            QAccessible::deleteAccessibleInterface(gone->second);
            m_rows.erase(gone);
        }
    }
    return QAccessible::accessibleInterface(at->second);
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The role and parent checks come before the static_cast, so no other interface is cast to a
    // row.
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this) return -1;
    // Our rows are the only list items whose parent is this interface.
    const auto* row = static_cast<const ListBoxRowAccessible*>(child);
    return row->rowIndex();
}

QAccessibleInterface* ListBoxAccessible::childAt(int x, int y) const {
    QWidget* viewport = list()->viewport();
    const QModelIndex index = list()->indexAt(viewport->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* ListBoxAccessible::focusChild() const {
    const int row = list()->currentIndex().isValid() ? list()->currentIndex().row() : -1;
    return list()->hasFocus() && row >= 0 ? child(row) : nullptr;
}

QAccessibleInterface* ListBoxAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int ListBoxAccessible::selectedCellCount() const { return selectedRowCount(); }

QList<QAccessibleInterface*> ListBoxAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows()) cells.append(child(row));
    return cells;
}

int ListBoxAccessible::selectedRowCount() const {
    const ListBox* l = list();
    const qsizetype shown = l->shownCount();
    // Only rows the view shows count; until it catches up, some selected items may lie past them.
    qsizetype n = 0;
    l->m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
        // Runs are clipped at the last shown row. With shown = 10, the run 8..12 counts min(12, 9)
        // - 8 + 1 = 2, and the run 12..15 counts nothing.
        if (first < shown) n += std::min(last, shown - 1) - first + 1;
    });
    return int(n);
}

QList<int> ListBoxAccessible::selectedRows() const {
    const int shown = list()->shownCount();
    QList<int> rows;
    list()->m_items.forEachSelectedRun([&](qsizetype first, qsizetype last) {
        // The loop stops at shown, so selected items past the view's rows are not reported.
        for (qsizetype row = first; row <= last && row < shown; ++row) rows.append(int(row));
    });
    return rows;
}

bool ListBoxAccessible::isRowSelected(int row) const { return list()->isShownSelected(row); }

bool ListBoxAccessible::selectRow(int row) {
    // A row outside the shown ones is refused with false and the items are left unchanged.
    if (row < 0 || row >= list()->shownCount()) return false;
    list()->setShownSelected(row, true);
    return true;
}

bool ListBoxAccessible::unselectRow(int row) {
    if (row < 0 || row >= list()->shownCount()) return false;
    list()->setShownSelected(row, false);
    return true;
}

void ListBoxAccessible::rowsGone() {
    const int shown = list()->shownCount();
    // Order entries and interfaces at or past the new shown count are dropped. With shown = 5 and
    // rows 3, 7 and 9 cached, lower_bound starts at 7, so 7 and 9 are deleted.
    std::erase_if(m_madeOrder, [shown](int row) { return row >= shown; });
    for (auto at = m_rows.lower_bound(shown); at != m_rows.end();) {
        QAccessible::deleteAccessibleInterface(at->second);
        at = m_rows.erase(at);
    }
}

void* ListBoxRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    // A row offers only the cell and action interfaces; every other type yields nullptr.
    return nullptr;
}

// A row is valid only while its list exists and its index is below shownCount, so a row left
// behind by a shrink reports invalid instead of reading an item.
bool ListBoxRowAccessible::isValid() const { return m_list && m_row >= 0 && m_row < m_list->shownCount(); }

QWindow* ListBoxRowAccessible::window() const { return m_list ? m_list->window()->windowHandle() : nullptr; }

QAccessibleInterface* ListBoxRowAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QString ListBoxRowAccessible::text(QAccessible::Text t) const {
    if (!isValid() || t != QAccessible::Name) return {};
    return m_list->shownItem(m_row);
}

QRect ListBoxRowAccessible::rect() const {
    if (!isValid()) return {};
    QRect r = m_list->visualRect(m_list->model()->index(m_row, 0));
    // visualRect is in viewport coordinates; tools expect screen coordinates, so the rect is moved
    // by the viewport's global origin.
    r.translate(m_list->viewport()->mapToGlobal(QPoint(0, 0)));
    return r;
}

QAccessible::State ListBoxRowAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.multiSelectable = true;
    s.extSelectable = true;
    s.selected = m_list->isShownSelected(m_row);
    s.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_row;
    const QRect shown = m_list->viewport()->rect();
    const QRect r = m_list->visualRect(m_list->model()->index(m_row, 0));
    // A row scrolled out of the viewport is offscreen but still visible. Only a hidden list also
    // marks it invisible.
    if (!m_list->isVisible() || !shown.intersects(r)) {
        s.invisible = !m_list->isVisible();
        s.offscreen = true;
    }
    return s;
}

bool ListBoxRowAccessible::isSelected() const { return isValid() && m_list->isShownSelected(m_row); }

QStringList ListBoxRowAccessible::actionNames() const {
    return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::setFocusAction()};
}

void ListBoxRowAccessible::doAction(const QString& actionName) {
    if (!isValid()) return;
    if (actionName == QAccessibleActionInterface::toggleAction()) {
        // Toggling goes through setShownSelected, so it works on the row as shown, even while adds
        // wait.
        m_list->setShownSelected(m_row, !m_list->isShownSelected(m_row));
    } else if (actionName == QAccessibleActionInterface::setFocusAction()) {
        // Catching up may remove this row's interface (its item went), so nothing of this is read after it.
        // The focus follows its item as the rest merges, so the row is scrolled to where it went.
        ListBox* list = m_list;
        list->setShownFocus(m_row);
        list->catchUp();
        if (list->focusedIndex() >= 0) list->scrollTo(list->model()->index(list->focusedIndex(), 0));
    }
}
