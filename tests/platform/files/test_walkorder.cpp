/*
 * Checks WalkOrder::comesBefore on byte paths: fixed cases put a folder before its own contents, a
 * folder's whole subtree before its next sibling, and settle case and non-ASCII names; then random
 * pairs of names within one folder must order as NameOrder::less orders them.
 */
#include <gtest/gtest.h>

#include <QString>
#include <random>

#include "common/nameorder.h"
#include "platform/files/walkorder.h"

TEST(FolderReader, WalkOrderComparesNamesAsListingsSortThem) {
    // Each case expects comesBefore(a, b) to equal before; equal paths give false, so the order is
    // strict.
    struct Case {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"/r/a", "/r/b", true},
        {"/r/b", "/r/a", false},
        {"/r/a", "/r/a", false},
        {"/r/a", "/r/a/x", true},
        {"/r/a/x", "/r/a", false},
        {"/r/a/z/z", "/r/b", true},
        {"/r/apple", "/r/Banana", true},
        {"/r/Banana", "/r/apple", false},
        {"/r/A", "/r/a", true},
        {"/r/a b", "/r/a/b", false},
        {"/a", "/b/c", true},
        {"/r/é", "/r/z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(WalkOrder::comesBefore(c.a, c.b), c.before);
    }
    // Names within one folder compare as the listings sort them, ASCII or not, whatever their case.
    const QStringList letters = {"a", "A", "b", "B", "_", " ", ".", "1", "é", "É", "ß"};
    // A fixed seed makes the same names each run, so a failure repeats.
    std::mt19937 rng(3);
    const auto name = [&] {
        QString n;
        // Each name is 1 to 4 letters long: rng() % 4 gives 0 to 3, plus one.
        for (int i = int(rng() % 4) + 1; i > 0; --i) n += letters[int(rng() % letters.size())];
        return n;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString x = name(), y = name();
        if (x == y) continue;
        // Both names sit under the same "/r/" as UTF-8, so only the last component differs.
        ASSERT_EQ(WalkOrder::comesBefore(("/r/" + x).toUtf8(), ("/r/" + y).toUtf8()), NameOrder::less(x, y))
            << x.toStdString() << " vs " << y.toStdString();
    }
}
