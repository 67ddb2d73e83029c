#include "common/playlist.h"

#include "common/chance.h"
#include "common/listentry.h"

namespace PlayList {

void load(const QStringList& lines, QStringList& list) {
    list = QStringList{QString()};
    list.reserve(lines.size() + 1);
    for (const QString& line : lines) {
        if (line.size() < kShortestEntry) continue;
        list.last() = ListEntry::fullPath(line);
        list.append(QString());
    }
}

}  // namespace PlayList

// Drawing until a free slot turns up gives every order the same chance but takes n times the harmonic number
// of n draws; swapping each slot with a random one at or after it gives the same orders in n draws.
std::vector<qsizetype> ShuffleOrder(qsizetype n, Chance& chance) {
    std::vector<qsizetype> order(size_t(std::max<qsizetype>(n, 0)));
    for (qsizetype i = 0; i < n; ++i) order[size_t(i)] = i;
    for (qsizetype i = n - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(chance.below(i + 1))]);
    return order;
}
