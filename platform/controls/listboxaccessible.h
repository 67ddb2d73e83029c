#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <deque>
#include <map>

class ListBox;

// What assistive tools see of a list box: a list whose children are its rows, each readable, selectable
// and focusable, also through the table interface. Rows are made when a tool asks for them and stand for an
// index, not an item, so keeping them costs nothing as the list changes; those past the end go, and so do
// the oldest once many are made, so a tool reading a million rows leaves no million objects behind (a tool
// asking again gets a new one).
class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListBoxAccessible(ListBox* list);
    ~ListBoxAccessible() override;

    // Makes every ListBox answer with this interface; once per program.
    static void install();

    ListBox* list() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface: one column, a row per item.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
    // Rows past the new end go; the others stand for indices and stay.
    void rowsGone();

    // Most rows kept at once; the focused row is always kept.
    static constexpr size_t kKeptRows = 4096;
    size_t keptRowCount() const { return m_rows.size(); }

private:
    friend class ListBox;
    ListBox* m_box;
    // Row interfaces made so far, by row; the accessibility cache holds them under these ids.
    mutable std::map<int, QAccessible::Id> m_rows;
    // The rows in the order they were made, oldest first; may name rows gone since.
    mutable std::deque<int> m_madeOrder;
};

// One row of a list box.
class ListBoxRowAccessible : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    ListBoxRowAccessible(ListBox* list, int row) : m_list(list), m_row(row) {}

    void* interface_cast(QAccessible::InterfaceType type) override;
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface: toggle the row's selection, or give it the focus.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ListBox> m_list;
    int m_row;
};
