#include "common/playlist.h"

#include <algorithm>

#include "common/chance.h"
#include "common/failure.h"
#include "common/listentry.h"

namespace PlayList {

void addLine(const QString& line, QStringList& list) {
    if (line.size() < kShortestEntry) return;
    const qsizetype p = ListEntry::separatorPosition(line);
    if (p == 0) {
        list.append(QString());
        throw Failure(Failure::InvalidArgument);  // no name piece to take
    }
    // "name@folder" turns into "folder\name", of the same length: one string, filled in place, instead of
    // the pieces and their joins, which cost five allocations a line in a list of a million.
    const qsizetype folder = line.size() - p;
    QString path(line.size(), Qt::Uninitialized);
    QChar* out = path.data();
    const QChar* in = line.constData();
    std::copy_n(in + p, folder, out);
    out[folder] = u'\\';
    std::copy_n(in, p - 1, out + folder + 1);
    list.append(std::move(path));
}

void load(const QStringList& lines, QStringList& list) {
    list.clear();
    list.reserve(lines.size() + 1);
    for (const QString& line : lines) addLine(line, list);
    list.append(QString());
}

}  // namespace PlayList

// Drawing until a free slot turns up gives every order the same chance but takes n times the harmonic number
// of n draws; swapping each slot with a random one at or after it gives the same orders in n draws.
std::vector<qsizetype> ShuffleOrder(qsizetype n, Chance& chance) {
    std::vector<qsizetype> order(size_t(std::max<qsizetype>(n, 0)));
    for (qsizetype i = 0; i < n; ++i) order[size_t(i)] = i;
    // In a long order nearly every swap misses the cache. The draws do not depend on the order's content, so
    // a batch of them is drawn first (in the same sequence) and their slots fetched while the swaps run.
    constexpr qsizetype kBatch = 16;
    qsizetype drawn[kBatch];
    for (qsizetype i = n - 1; i > 0;) {
        const qsizetype count = std::min(kBatch, i);
        for (qsizetype k = 0; k < count; ++k) {
            drawn[k] = chance.below(i - k + 1);
            __builtin_prefetch(&order[size_t(drawn[k])], 1);
        }
        for (qsizetype k = 0; k < count; ++k, --i) std::swap(order[size_t(i)], order[size_t(drawn[k])]);
    }
    return order;
}
