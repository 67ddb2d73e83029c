#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Names packed into one string: a folder read costs a few allocations however many names it holds, and a
// search reads every folder of a tree.
class PackedNames {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView at(qsizetype i) const {
        const qsizetype start = i > 0 ? m_ends[size_t(i - 1)] : 0;
        return QStringView(m_text).sliced(start, m_ends[size_t(i)] - start);
    }
    QStringList toList() const;

    // Takes valid UTF-8 (names are checked before they get here).
    void appendUtf8(QByteArrayView name);
    void reserve(qsizetype names, qsizetype characters);
    // Empties it and keeps its memory, for the next folder's names.
    void clear();
    // Into listing order; alongside, when given, is reordered with the names.
    void sort(std::vector<bool>* alongside = nullptr);
    // The names in listing order, in memory of their own that fits them; alongside, when given, is copied
    // into alongsideSorted in the same order. A scratch list filled folder after folder costs the sorted
    // copy's two allocations a folder and nothing else.
    PackedNames sorted(const std::vector<bool>* alongside = nullptr,
                       std::vector<bool>* alongsideSorted = nullptr) const;
    // The names as they are, in memory of their own that fits them.
    PackedNames fitted() const;
    // Puts indices of names into listing order: a list kept in the folder's own order is sorted only as far
    // as it is shown.
    void sortIndices(std::vector<qsizetype>& indices) const;
    // Every name's index, in listing order, into order (whose memory is reused).
    void listingOrder(std::vector<qsizetype>& order) const;

    bool operator==(const PackedNames& other) const = default;

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};
