#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// The full paths of a play list, packed as UTF-8 in one buffer: a list of a million paths costs about its
// text, not a string object of its own per path. Beside the text each path costs 4 bytes, where its end
// lies, so a list of typical lines (50 bytes) is held in about 1.05 times its file's size.
class PackedPaths {
public:
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    // The length of path i in UTF-16 units, as QString::size() would give it.
    qsizetype lengthAt(qsizetype i) const;
    // The length in UTF-16 units of valid UTF-8: one unit per sequence, two for those of four bytes.
    static qsizetype textLength(QByteArrayView utf8);

    void append(QByteArrayView utf8);
    void appendEmpty() { append({}); }
    void clear();
    // Room for paths of this many bytes in all. Room never used costs address space only, not memory: an
    // upper bound spares the copies of growing the text as the list loads.
    void reserve(qsizetype bytes);
    // What the store holds in memory at most, room reserved included.
    qsizetype capacityBytes() const;

private:
    qsizetype endOf(qsizetype i) const;
    QByteArrayView bytesAt(qsizetype i) const;

    // Ends are kept in blocks of fixed size, so the index grows without ever being copied, and without room
    // reserved for a count of paths guessed from the file's size.
    static constexpr int kBlockBits = 14;
    static constexpr qsizetype kBlockPaths = qsizetype(1) << kBlockBits;

    QByteArray m_text;
    // The low 32 bits of each path's end in m_text; the high bits, which change only every 4 GiB of text,
    // are kept apart with the first path each applies to.
    std::vector<std::vector<quint32>> m_ends;
    std::vector<std::pair<qsizetype, qint64>> m_highs;
    qsizetype m_size = 0;
};
