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
    // Into listing order; alongside, when given, is reordered with the names.
    void sort(std::vector<bool>* alongside = nullptr);

    bool operator==(const PackedNames& other) const = default;

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};
