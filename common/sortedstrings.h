#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <span>

// The items of a sorted list box: a sorted multiset of texts, each with a selection flag.
// Kept as UTF-8 in packed leaves of a counted B-tree, so a million entries cost little more than their text,
// and insert, remove and index access are O(log n).
//
// Order: byte-wise on UTF-8 with ASCII letters folded to lower case; ties broken by the raw bytes, so equal
// keys differing only in case still have a fixed order. Equal texts keep insertion order (new after old).
class SortedStrings {
public:
    SortedStrings();
    ~SortedStrings();
    SortedStrings(SortedStrings&&) noexcept;
    SortedStrings& operator=(SortedStrings&&) noexcept;
    SortedStrings(const SortedStrings&) = delete;
    SortedStrings& operator=(const SortedStrings&) = delete;

    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }

    QString at(qsizetype i) const;
    QByteArray utf8At(qsizetype i) const;

    // Returns the index the new item got. New items are not selected.
    qsizetype insert(const QString& text);
    qsizetype insertUtf8(QByteArrayView utf8);
    // Adds texts already in the list's order, equal ones in the order given, as insertUtf8 on each in turn
    // would; one pass down the tree that rewrites each leaf it reaches once (linear when there are many).
    void insertSorted(std::span<const QByteArrayView> sorted);
    // Adds every item of other (other is left empty); linear when other is large.
    void insertAll(SortedStrings&& other);

    void removeAt(qsizetype i);
    void clear();

    bool isSelected(qsizetype i) const;
    void setSelected(qsizetype i, bool on);
    void setAllSelected(bool on);
    qsizetype selectedCount() const;
    // Calls f(first, last) for each maximal run of selected items, in ascending order.
    void forEachSelectedRun(const std::function<void(qsizetype first, qsizetype last)>& f) const;
    // Removes the selected items and returns them, unselected, as a list of their own.
    SortedStrings takeSelected();

    // Calls f with each item's UTF-8 text in order.
    void forEach(const std::function<void(QByteArrayView utf8)>& f) const;

    // Orders two texts as the list does: <0, 0, >0.
    static int compare(QByteArrayView a, QByteArrayView b);

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};
