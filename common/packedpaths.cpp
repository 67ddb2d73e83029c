#include "common/packedpaths.h"

#include "common/utf8.h"

QString PackedPaths::at(qsizetype i) const {
    if (i < 0 || i >= size()) return {};
    const qsizetype start = i == 0 ? 0 : m_ends[size_t(i - 1)];
    return utf8ToText(QByteArrayView(m_text.constData() + start, m_ends[size_t(i)] - start));
}

void PackedPaths::append(QByteArrayView utf8, qsizetype length) {
    m_text.append(utf8);
    m_ends.push_back(m_text.size());
    m_lengths.push_back(length);
}

void PackedPaths::reserve(qsizetype bytes, qsizetype paths) {
    m_text.reserve(bytes);
    m_ends.reserve(size_t(paths));
    m_lengths.reserve(size_t(paths));
}

void PackedPaths::clear() {
    m_text.clear();
    m_ends.clear();
    m_lengths.clear();
}
