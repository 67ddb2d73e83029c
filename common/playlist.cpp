#include "common/playlist.h"

#include <algorithm>

#include "common/chance.h"
#include "common/failure.h"
#include "common/listentry.h"
#include "common/packedpaths.h"

namespace PlayList {

void addLine(QByteArrayView utf8Line, PackedPaths& list) {
    const qsizetype length = PackedPaths::textLength(utf8Line);
    if (length < kShortestEntry) return;
    const qsizetype p = ListEntry::separatorPosition(utf8Line);
    if (p == 0) {
        list.appendEmpty();
        throw Failure(Failure::InvalidArgument);  // no name piece to take
    }
    char path[4096];
    const qsizetype folder = utf8Line.size() - p;
    if (utf8Line.size() > qsizetype(sizeof path)) {
        const QByteArray whole =
            utf8Line.sliced(p).toByteArray() + '\\' + utf8Line.first(p - 1).toByteArray();
        list.append(whole);
        return;
    }
    std::copy_n(utf8Line.data() + p, folder, path);
    path[folder] = '\\';
    std::copy_n(utf8Line.data(), p - 1, path + folder + 1);
    list.append(QByteArrayView(path, utf8Line.size()));
}

}  // namespace PlayList

// Drawing until a free slot turns up gives every order the same chance but takes n times the harmonic number
// of n draws; swapping each slot with a random one at or after it gives the same orders in n draws.
std::vector<qsizetype> ShuffleOrder(qsizetype n, Chance& chance, std::stop_token stop) {
    std::vector<qsizetype> order(size_t(std::max<qsizetype>(n, 0)));
    for (qsizetype i = 0; i < n; ++i) order[size_t(i)] = i;
    // In a long order nearly every swap misses the cache. The draws do not depend on the order's content, so
    // a batch of them is drawn first (in the same sequence) and their slots fetched while the swaps run.
    constexpr qsizetype kBatch = 16;
    qsizetype drawn[kBatch];
    for (qsizetype i = n - 1; i > 0;) {
        if (stop.stop_requested()) break;
        const qsizetype count = std::min(kBatch, i);
        for (qsizetype k = 0; k < count; ++k) {
            drawn[k] = chance.below(i - k + 1);
            __builtin_prefetch(&order[size_t(drawn[k])], 1);
        }
        for (qsizetype k = 0; k < count; ++k, --i) std::swap(order[size_t(i)], order[size_t(drawn[k])]);
    }
    return order;
}
