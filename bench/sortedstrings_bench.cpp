// Fills a SortedStrings with N file entries in random order and reports time and memory against the text.
// Usage: sortedstrings_bench [N]   (default 1000000)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/sortedstrings.h"

namespace {

// Reads the resident set size in KiB from the VmRSS line of /proc/self/status; rfind at position 0
// tests for the prefix, and strtol skips the blanks after the six-character tag. Returns 0 when
// the file or the line is missing.
long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Counts the bytes malloc has handed out and not yet freed, so the differences below show live
// heap growth rather than pages the process has touched.
size_t heapBytes() { return mallinfo2().uordblks; }

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The fixed seed gives the same entries and the same access pattern on every run, so results
    // can be compared.
    std::mt19937 rng(42);
    static const char* const folders[] = {"c:\\Users\\me\\Pictures\\2019", "d:\\Photos",
                                          "c:\\Users\\me\\Music\\Old", "e:\\Archive\\Scans\\Family",
                                          "c:\\Temp"};
    // All texts in one block, made before measuring, so they don't count.
    std::string text;
    // ends[i] is the offset just past entry i in text. With entries of 30 and 25 bytes, ends is
    // {30, 55} and item(1) covers bytes 30 to 55.
    std::vector<size_t> ends;
    ends.reserve(n);
    for (long i = 0; i < n; ++i) {
        char name[64];
        // %07u pads the number to seven digits, so names look like IMG_0012345.jpg or
        // scan_0000042.PNG.
        std::snprintf(name, sizeof name, "%s_%07u.%s", rng() % 2 ? "IMG" : "scan", unsigned(rng() % 10000000),
                      rng() % 3 ? "jpg" : "PNG");
        text += name;
        text += '@';
        text += folders[rng() % 5];
        ends.push_back(text.size());
    }
    // The views point into text, which is not changed after this point, so they stay valid for the
    // whole run.
    const auto item = [&](long i) {
        const size_t from = i ? ends[i - 1] : 0;
        return QByteArrayView(text.data() + from, qsizetype(ends[i] - from));
    };

    // The baselines are taken after the text is built, so only what SortedStrings allocates is
    // counted.
    const long rss0 = rssKiB();
    const size_t heap0 = heapBytes();
    SortedStrings s;
    auto t = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) s.insertUtf8(item(i));
    const double insertTime = secondsSince(t);
    const double heap = double(heapBytes() - heap0);
    // VmRSS is in KiB, so multiplying by 1024 gives bytes to compare with the text size.
    const double rss = double(rssKiB() - rss0) * 1024;
    std::printf("%ld random inserts: %.3f s; text %.1f MB (%.1f bytes/item)\n", n, insertTime,
                text.size() / 1e6, double(text.size()) / n);
    std::printf("heap %.1f MB = %.2fx text, %.1f bytes/item over text; RSS growth %.1f MB = %.2fx text\n",
                heap / 1e6, heap / double(text.size()), (heap - double(text.size())) / n, rss / 1e6,
                rss / double(text.size()));

    t = std::chrono::steady_clock::now();
    size_t sum = 0;
    for (long i = 0; i < n; ++i) sum += size_t(s.utf8At(qsizetype(rng() % n)).size());
    std::printf("%ld random utf8At: %.3f s (%zu)\n", n, secondsSince(t), sum);

    t = std::chrono::steady_clock::now();
    sum = 0;
    s.forEach([&sum](QByteArrayView v) { sum += size_t(v.size()); });
    std::printf("forEach: %.3f s\n", secondsSince(t));

    // Selects the items at even positions. takeSelected moves them into a second container, and
    // insertAll merges them back.
    for (qsizetype i = 0; i < s.count(); i += 2) s.setSelected(i, true);
    t = std::chrono::steady_clock::now();
    SortedStrings half = s.takeSelected();
    std::printf("takeSelected of every other item: %.3f s\n", secondsSince(t));
    t = std::chrono::steady_clock::now();
    s.insertAll(std::move(half));
    std::printf("insertAll of them back: %.3f s, count %lld\n", secondsSince(t),
                static_cast<long long>(s.count()));

    std::printf("heap after the rebuild: %.2fx text\n", double(heapBytes() - heap0) / double(text.size()));

    t = std::chrono::steady_clock::now();
    // The index is taken modulo the current count, which shrinks by one with each removal.
    for (long i = 0; i < n / 10; ++i) s.removeAt(qsizetype(rng() % s.count()));
    std::printf("%ld random removals: %.3f s\n", n / 10, secondsSince(t));

    // Lists are often loaded from files that are sorted already.
    std::vector<QByteArray> sorted;
    sorted.reserve(s.count());
    // The entries are copied out as owned byte arrays before clear drops the container's storage.
    s.forEach([&sorted](QByteArrayView v) { sorted.push_back(v.toByteArray()); });
    s.clear();
    for (const bool ascending : {true, false}) {
        const size_t heap1 = heapBytes();
        size_t bytes = 0;
        SortedStrings again;
        t = std::chrono::steady_clock::now();
        for (size_t i = 0; i < sorted.size(); ++i) {
            // The first pass inserts in the order forEach gave, and the second pass inserts in
            // reverse.
            const QByteArray& v = sorted[ascending ? i : sorted.size() - 1 - i];
            again.insertUtf8(v);
            bytes += size_t(v.size());
        }
        // The heap ratio here uses the bytes actually inserted, because the removals made this
        // smaller than the original text.
        std::printf("%zu inserts in %s order: %.3f s, heap %.2fx text\n", sorted.size(),
                    ascending ? "ascending" : "descending", secondsSince(t),
                    double(heapBytes() - heap1) / double(bytes));
    }
    return 0;
}
