// The list box's way of taking a search's entries, alone: entries arrive in walk order, wait, and go into the
// sorted store a lot at a time. Reports the cost per 100,000 entries as the list grows, for each way of
// putting a lot in: 1,024 inserted one by one (as the list box did), 1,024 merged, lots of a sixteenth (the
// list box's now), an eighth and a thirty-second of the list merged, and the sorting of 1,024 alone.
// Usage: listmerge_bench [N]   (default 1000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/sortedstrings.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // Entries as a search of make_tree's tree makes them: random names, folders in walk order.
    std::mt19937 rng(7);
    std::string text;
    std::vector<std::pair<uint32_t, uint32_t>> at;
    at.reserve(size_t(n));
    static const char* const words[] = {"Music", "Pictures", "Holiday", "Samples", "Drums", "Family"};
    std::string folder = "c:\\";
    for (long i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            folder = "c:\\";
            for (int d = 0; d < 1 + int(rng() % 4); ++d)
                folder += std::string(words[rng() % 6]) + " " + std::to_string(rng() % 100000) + "\\";
            folder.pop_back();
        }
        const std::string entry = "IMG_" + std::to_string(rng() % 10000000) + ".jpg@" + folder;
        at.emplace_back(uint32_t(text.size()), uint32_t(entry.size()));
        text += entry;
    }
    auto view = [&](const std::pair<uint32_t, uint32_t>& e) {
        return QByteArrayView(text.data() + e.first, e.second);
    };
    auto less = [&](const auto& a, const auto& b) { return SortedStrings::compare(view(a), view(b)) < 0; };

    struct Way {
        const char* name;
        bool merge;
        long batchPerMillion;  // 0: a fixed 1,024
    };
    for (const Way way :
         {Way{"sort 1024, insert one by one", false, 0}, Way{"sort 1024, merge", true, 0},
          Way{"sort, merge a sixteenth", true, 62500}, Way{"sort, merge an eighth", true, 125000},
          Way{"sort, merge a 32nd", true, 31250}, Way{"sort 1024 alone", true, -1}}) {
        SortedStrings s;
        std::printf("%s\n  ms per 100k entries:", way.name);
        auto t = std::chrono::steady_clock::now();
        double total = 0;
        long next = 100000;
        for (long from = 0; from < n;) {
            const long batch = std::max<long>(1024, way.batchPerMillion * long(s.count()) / 1000000);
            const long to = std::min(n, from + batch);
            std::vector<std::pair<uint32_t, uint32_t>> part(at.begin() + from, at.begin() + to);
            std::stable_sort(part.begin(), part.end(), less);
            if (way.batchPerMillion < 0) {
                // The sorting alone.
            } else if (way.merge) {
                std::vector<QByteArrayView> views;
                views.reserve(part.size());
                for (const auto& e : part) views.push_back(view(e));
                s.insertSorted(views);
            } else {
                for (const auto& e : part) s.insertUtf8(view(e));
            }
            from = to;
            if (from >= next || from == n) {
                const double sec = secondsSince(t);
                total += sec;
                std::printf(" %.0f", sec * 1e3 * 100000.0 / double(from - (next - 100000)));
                next = from + 100000 - from % 100000;
                t = std::chrono::steady_clock::now();
            }
        }
        std::printf("\n  total %.3f s\n", total);
    }
    return 0;
}
