#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/sortedstrings.h"

class QKeyEvent;
class QTimer;
class ListBoxAccessible;
class ListBoxModel;
class ViewBatcher;

// A sorted list box with extended multi-selection. It keeps its items in a SortedStrings, which holds a
// million entries cheaply; the view is told of changes in batches. Indices are those of the sorted items.
//
// The view lays out only the rows on screen: every row has the same height, so a row's place follows from
// its index. Keeping it current costs the rows that changed plus the rows shown, whatever the list holds
// (Qt's list view lays out every row again after each insertion).
class ListBox : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    int count() const;
    QString item(int i) const;
    bool isSelected(int i) const;
    void setSelected(int i, bool on);
    // The item with the focus rectangle, -1 for none; it follows its item when others are added or removed.
    int focusedIndex() const;
    void setFocusedIndex(int i);

    void addItem(const QString& text);
    // Adds the parts joined into one item, without making the item's string first.
    void addItem(std::initializer_list<QStringView> parts);
    void removeItem(int i);
    void clear();

    // Bulk moves, each one batch for the view.
    void addAll(SortedStrings&& items);
    SortedStrings takeSelected();
    SortedStrings takeAll();

    const SortedStrings& items() const {
        settle();
        return m_items;
    }

    // Rows the view shows now; it catches up with count() in batches.
    int shownCount() const;
    // The rows as the view shows them, for assistive tools: reading or changing one merges nothing that
    // waits, so a screen reader's question costs no more during a search than after it.
    QString shownItem(int row) const;
    bool isShownSelected(int row) const;
    void setShownSelected(int row, bool on);
    void setShownFocus(int row);
    // Publishes pending changes to the view at once.
    void catchUp();

    // What the view has done since the last reset: batches published and the longest of them, rows painted,
    // and rows whose selection was copied either way between the view and the items (benchmarks).
    struct Work {
        qint64 publishes = 0;
        qint64 longestPublishUs = 0;  // sorting in the waiting adds included
        qint64 rowsPainted = 0;
        qint64 selectionRows = 0;
        qint64 merges = 0;  // lots, or slices of lots, of waiting adds merged into the items
        qint64 mergeUs = 0;
        qint64 longestMergeUs = 0;
    };
    Work work() const { return m_work; }
    void resetWork() { m_work = {}; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // The user clicked an item or moved the focus with the keyboard.
    void click();
    // A key went down, with its classic key code (Delete = 46).
    void keyDown(int keyCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    // Adds waiting in arrival order go into the sorted items, in sorted order; every reader calls this first.
    void settle() const;
    bool isSettled() const { return m_waitingAt.empty() && m_lotMerged == m_lot.size(); }
    // A row the view shows that is still in the items (a removal shows at the next publish).
    bool isShownRow(int row) const { return row >= 0 && row < shownCount() && row < m_items.count(); }
    // Sorts the adds not sorted yet into a run and merges runs of similar length; all: into one.
    void sortWaiting(bool all) const;
    // The waiting adds, sorted, become the lot that goes into the items a slice at a time.
    void startLot() const;
    void finishLot() const;
    void releaseBuffers() const;
    // Merges the lot's next slice, starting a lot from the waiting adds when none is under way.
    void mergeSlice() const;
    void mergeIntoItems(std::span<const QByteArrayView> sorted) const;
    // An add waiting: where its text lies in m_waiting, and its first eight bytes folded as the items'
    // order folds them, big-end first, so most comparisons end on one number without reading the text.
    struct Waiting {
        uint32_t offset;
        uint32_t length;
        uint64_t head;
    };
    QByteArrayView waitingText(const Waiting& at) const { return {m_waiting.data() + at.offset, at.length}; }
    bool waitingLess(const Waiting& a, const Waiting& b) const;
    void changed();
    void publish(bool urgent);
    void drain();
    void takeSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected);
    int rowHeight() const;
    int rowsPerPage() const;

    friend class ListBoxAccessible;

    // Items are kept settled for readers; a search adds hundreds of thousands, which wait here as UTF-8 and
    // are merged in sorted lots, each leaf of the tree a lot reaches rewritten once instead of once per
    // entry.
    mutable SortedStrings m_items;
    mutable std::string m_waiting;
    mutable std::vector<Waiting> m_waitingAt;
    // Where each sorted run of m_waitingAt ends; the adds after the last one are not sorted yet.
    mutable std::vector<size_t> m_waitingRuns;
    // The lot going in: its texts, sorted, in m_lotText; the first m_lotMerged are in the items, the rest go
    // m_lotSlice at a time as adds come, each slice rewriting only the part of the tree it falls in.
    mutable std::string m_lotText;
    mutable std::vector<QByteArrayView> m_lot;
    mutable size_t m_lotMerged = 0;
    mutable size_t m_lotSlice = 0;
    // Adds came since the drain last looked; once they stop, it merges what waits, a slice at a time.
    bool m_addedSinceDrain = false;
    // Since the first add of the waiting ones, and of the lot, came.
    QElapsedTimer m_waitingSince;
    mutable QElapsedTimer m_lotSince;
    QTimer* m_drainTimer;
    ListBoxModel* m_model;
    ViewBatcher* m_batcher;
    mutable int m_focused = -1;
    bool m_syncing = false;
    // The view's selection model holds a copy of the items' selection, made when the view catches up.
    bool m_viewHasSelection = false;
    mutable int m_rowHeight = 0;
    int m_contentWidth = 0;  // the widest row painted since the list was last emptied
    mutable Work m_work;
    // The interface assistive tools were given, told when rows go; it sets and clears this itself.
    ListBoxAccessible* m_accessible = nullptr;
};
