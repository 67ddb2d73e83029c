#pragma once

#include "common/sortedstrings.h"

#include <QListView>

#include <string>
#include <vector>

class ListBoxModel;
class ViewBatcher;

// A sorted list box with extended multi-selection. It keeps its items in a SortedStrings, which holds a
// million entries cheaply; the view is told of changes in batches. Indices are those of the sorted items.
class ListBox : public QListView {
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

signals:
    // The user clicked an item or moved the focus with the keyboard.
    void click();
    // A key went down; Delete is 46, as the old key codes have it.
    void keyDown(int keyCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Adds waiting in arrival order go into the sorted items, in sorted order; every reader calls this first.
    void settle() const;
    void changed();
    void publish();
    void takeSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected);

    // Items are kept settled for readers; a search adds hundreds of thousands, which wait here as UTF-8 and
    // go in sorted, so each insert lands near the one before instead of at a random place in a large tree.
    mutable SortedStrings m_items;
    mutable std::string m_waiting;
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_waitingAt;  // offset, length in m_waiting
    ListBoxModel* m_model;
    ViewBatcher* m_batcher;
    mutable int m_focused = -1;
    bool m_syncing = false;
};
