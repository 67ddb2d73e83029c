#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The full paths of a play list, packed as UTF-8 in one buffer: a list of a million paths costs about its
// text, not a string object of its own per path, and loads without touching three times the memory.
class PackedPaths {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    // The length of path i in UTF-16 units, as QString::size() would give it.
    qsizetype lengthAt(qsizetype i) const { return m_lengths[size_t(i)]; }

    void append(QByteArrayView utf8, qsizetype length);
    void appendEmpty() { append({}, 0); }
    void clear();
    // Room for paths of this many bytes in all and at most this many paths. Room never used costs address
    // space only, not memory: an upper bound spares the copies of growing as the list loads.
    void reserve(qsizetype bytes, qsizetype paths);

private:
    QByteArray m_text;
    std::vector<qsizetype> m_ends;
    std::vector<qsizetype> m_lengths;
};
