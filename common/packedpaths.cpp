/*
 * Stores UTF-8 paths end to end in one buffer and finds each path by its end offset. append splits
 * that offset into two parts: a low 32-bit part kept in fixed blocks, and a rarely changing high
 * part kept with the first path it applies to. endOf joins the two parts again for bytesAt.
 */
#include "common/packedpaths.h"

#include <algorithm>

#include "common/utf8.h"

qsizetype PackedPaths::textLength(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // Counts every byte that is not a continuation byte, plus one more for each four-byte
        // lead. So "é" (C3 A9) gives 1, and U+1F600 (F0 9F 98 80) gives 2.
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

qsizetype PackedPaths::endOf(qsizetype i) const {
    const quint32 low = m_ends[size_t(i >> kBlockBits)][size_t(i & (kBlockPaths - 1))];
    // The high part comes from the last entry whose first path is at or before i, and is 0 when
    // there is no such entry. Path 20000 reads block 1, slot 3616.
    const auto after = std::upper_bound(m_highs.begin(), m_highs.end(), i,
                                        [](qsizetype index, const auto& high) { return index < high.first; });
    const qint64 high = after == m_highs.begin() ? 0 : std::prev(after)->second;
    return qsizetype(high << 32 | low);
}

QByteArrayView PackedPaths::bytesAt(qsizetype i) const {
    const qsizetype start = i == 0 ? 0 : endOf(i - 1);
    return QByteArrayView(m_text.constData() + start, endOf(i) - start);
}

QString PackedPaths::at(qsizetype i) const {
    if (i < 0 || i >= size()) return {};
    return utf8ToText(bytesAt(i));
}

qsizetype PackedPaths::lengthAt(qsizetype i) const {
    if (i < 0 || i >= size()) return 0;
    return textLength(bytesAt(i));
}

void PackedPaths::append(QByteArrayView utf8) {
    m_text.append(utf8);
    const auto end = qint64(m_text.size());
    const qint64 high = end >> 32;
    if (high != (m_highs.empty() ? 0 : m_highs.back().second)) m_highs.emplace_back(m_size, high);
    if ((m_size & (kBlockPaths - 1)) == 0) {
        m_ends.emplace_back();
        m_ends.back().reserve(size_t(kBlockPaths));
    }
    m_ends.back().push_back(quint32(end));
    ++m_size;
}

void PackedPaths::reserve(qsizetype bytes) { m_text.reserve(bytes); }

qsizetype PackedPaths::capacityBytes() const {
    qsizetype bytes = m_text.capacity();
    bytes += qsizetype(m_ends.capacity() * sizeof(m_ends[0]));
    for (const auto& block : m_ends) bytes += qsizetype(block.capacity() * sizeof(quint32));
    return bytes + qsizetype(m_highs.capacity() * sizeof(m_highs[0]));
}

void PackedPaths::clear() {
    m_text.clear();
    m_ends.clear();
    m_highs.clear();
    m_size = 0;
}
