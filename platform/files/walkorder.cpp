#include "platform/files/walkorder.h"

#include <algorithm>
#include <cstring>

#include "common/nameorder.h"

namespace WalkOrder {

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
        if (nameA != nameB) return NameOrder::less(nameA, nameB);
        if (endA == a.size()) return endB < b.size();
        if (endB == b.size()) return false;
        at = endA + 1;
    }
}

}  // namespace WalkOrder
