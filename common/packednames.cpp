#include "common/packednames.h"

#include <QStringDecoder>
#include <algorithm>

#include "common/nameorder.h"

QStringList PackedNames::toList() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) list.append(at(i).toString());
    return list;
}

void PackedNames::reserve(qsizetype names, qsizetype characters) {
    m_ends.reserve(size_t(names));
    m_text.reserve(characters);
}

void PackedNames::appendUtf8(QByteArrayView name) {
    const qsizetype at = m_text.size();
    // Most names are ASCII, widened as they are; a decoder is made only for the others.
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
        m_text.resize(at + name.size());
        std::copy(name.begin(), name.end(), m_text.data() + at);
        m_ends.push_back(m_text.size());
        return;
    }
    // Each name on its own: a U+FEFF that starts one is part of it, not a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    m_text.resize(at + name.size());
    const QChar* end = decoder.appendToBuffer(m_text.data() + at, name);
    m_text.truncate(end - m_text.constData());
    m_ends.push_back(m_text.size());
}

void PackedNames::clear() {
    m_text.resize(0);  // unlike clear(), keeps the memory
    m_ends.clear();
}

void PackedNames::sort(std::vector<bool>* alongside) {
    std::vector<bool> moved;
    *this = sorted(alongside, alongside ? &moved : nullptr);
    if (alongside) *alongside = std::move(moved);
}

PackedNames PackedNames::sorted(const std::vector<bool>* alongside,
                                std::vector<bool>* alongsideSorted) const {
    // Kept per thread: a walk sorts every folder it reads, on two threads.
    thread_local std::vector<qsizetype> order;
    listingOrder(order);
    PackedNames result;
    result.reserve(size(), m_text.size());
    if (alongsideSorted) {
        alongsideSorted->clear();
        alongsideSorted->reserve(order.size());
    }
    for (qsizetype i : order) {
        result.m_text.append(at(i));
        result.m_ends.push_back(result.m_text.size());
        if (alongside && alongsideSorted) alongsideSorted->push_back((*alongside)[size_t(i)]);
    }
    return result;
}

PackedNames PackedNames::fitted() const {
    PackedNames result;
    result.m_text = QString(m_text.constData(), m_text.size());
    result.m_ends.assign(m_ends.begin(), m_ends.end());
    return result;
}

void PackedNames::sortIndices(std::vector<qsizetype>& indices) const {
    std::sort(indices.begin(), indices.end(),
              [this](qsizetype a, qsizetype b) { return NameOrder::less(at(a), at(b)); });
}

void PackedNames::listingOrder(std::vector<qsizetype>& order) const {
    order.resize(m_ends.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
    sortIndices(order);
}
