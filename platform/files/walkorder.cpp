#include "platform/files/walkorder.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "common/nameorder.h"

namespace WalkOrder {

namespace {

// NameOrder::less on two different names that are ASCII throughout, where UTF-8 and UTF-16 order alike:
// -1 or 1, and 0 when either name is not ASCII. The read-ahead compares paths for every folder it hands
// over, and making two strings per comparison cost more than the comparison.
int asciiOrder(QByteArrayView a, QByteArrayView b) {
    const auto isAscii = [](QByteArrayView name) {
        return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 128; });
    };
    if (!isAscii(a) || !isAscii(b)) return 0;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : 1;  // the same but for case; a != b here
}

}  // namespace

bool comesBefore(QByteArrayView a, QByteArrayView b) {
    // Skip the folders both paths share; the first names that differ decide, and a folder comes before
    // everything inside it. Paths deep in a chain share almost all their length, so the shared part is
    // found a block at a time and name by name only within the last block.
    constexpr qsizetype kBlock = 256;
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same + kBlock <= shorter && std::memcmp(a.data() + same, b.data() + same, kBlock) == 0)
        same += kBlock;
    while (same < shorter && a[same] == b[same]) ++same;
    qsizetype at = same > 0 ? a.lastIndexOf('/', same - 1) + 1 : 0;
    for (;;) {
        const qsizetype endA = a.indexOf('/', at) < 0 ? a.size() : a.indexOf('/', at);
        const qsizetype endB = b.indexOf('/', at) < 0 ? b.size() : b.indexOf('/', at);
        const QByteArrayView nameA = a.sliced(at, endA - at);
        const QByteArrayView nameB = b.sliced(at, endB - at);
        if (nameA != nameB) {
            if (const int order = asciiOrder(nameA, nameB)) return order < 0;
            return NameOrder::less(QString::fromUtf8(nameA.data(), nameA.size()),
                                   QString::fromUtf8(nameB.data(), nameB.size()));
        }
        if (endA == a.size()) return endB < b.size();
        if (endB == b.size()) return false;
        at = endA + 1;
    }
}

}  // namespace WalkOrder
