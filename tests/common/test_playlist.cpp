#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/chance.h"
#include "common/failure.h"
#include "common/packedpaths.h"
#include "common/playlist.h"
#include "testutils.h"

TEST(PlayList, TakesEntryLinesAsFullPaths) {
    // Lines up to 4,096 bytes are rearranged in place, longer ones apart: names that make the line 4,096 and
    // 4,097 bytes long with their folder "@c:\pics", and one of characters of four bytes each.
    const QString atTheBound = QString(4096 - 8, u'n'), pastTheBound = QString(4097 - 8, u'n');
    const QString smiles = QString::fromUcs4(U"\U0001F600").repeated(1100);
    const struct {
        QStringList lines;
        QStringList list;  // after loading
        bool fails;
    } cases[] = {
        {{"a.bmp@c:\\pics", "b.bmp@c:\\pics"}, {"c:\\pics\\a.bmp", "c:\\pics\\b.bmp", ""}, false},
        // 6 characters are passed over, 7 taken; a root entry gives two backslashes.
        {{"ab@c:\\", "abc@c:\\"}, {"c:\\\\abc", ""}, false},
        {{}, {""}, false},
        {{"", "short", "\t  "}, {""}, false},
        // Lengths count characters, not bytes: six accented letters are passed over, seven taken.
        {{"\u00e9\u00e9@c:\\", "\u00e9\u00e9\u00e9@c:\\", "a@b.txt@c:\\x"},
         {"c:\\\\\u00e9\u00e9\u00e9", "c:\\x\\a@b.txt", ""},
         false},
        {{" x.bmp @c:\\a "}, {"c:\\a \\ x.bmp ", ""}, false},  // spaces are kept
        // So is a U+FEFF that starts the folder, which is no byte-order mark there: without it the path would
        // name c:\x\a.jpg, a file the line does not.
        {{u"a.jpg@\uFEFFc:\\x"_qs}, {u"\uFEFFc:\\x\\a.jpg"_qs, ""}, false},
        // A long line without "@" stops the load; what came before stays, with the empty slot after it.
        {{"a.bmp@c:\\pics", "readme.txt", "b.bmp@c:\\pics"}, {"c:\\pics\\a.bmp", ""}, true},
        // Characters of four bytes are two UTF-16 units each: two of them and "@c:\" are 8, a line taken.
        {{u"\U0001F600\U0001F600@c:\\"_qs}, {u"c:\\\\\U0001F600\U0001F600"_qs, ""}, false},
        // Mixed with one-, two- and three-byte ones: 6 units passed over, 7 taken.
        {{u"\U0001F600\u00e9\u20ac@x"_qs, u"\U0001F600\u00e9\u20aca@x"_qs},
         {u"x\\\U0001F600\u00e9\u20aca"_qs, ""},
         false},
        // Four of them without "@" are 8 units: an entry line that fails.
        {{"a.bmp@c:\\pics", u"\U0001F600\U0001F600\U0001F600\U0001F600"_qs}, {"c:\\pics\\a.bmp", ""}, true},
        {{atTheBound + "@c:\\pics", pastTheBound + "@c:\\pics", smiles + "@c:\\x", "b.bmp@c:\\pics"},
         {"c:\\pics\\" + atTheBound, "c:\\pics\\" + pastTheBound, "c:\\x\\" + smiles, "c:\\pics\\b.bmp", ""},
         false},
        {{pastTheBound + "@c:\\pics", pastTheBound}, {"c:\\pics\\" + pastTheBound, ""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        PackedPaths packed;
        try {
            for (const QString& line : c.lines) PlayList::addLine(line.toUtf8(), packed);
            packed.appendEmpty();
            EXPECT_FALSE(c.fails);
        } catch (const Failure& f) {
            EXPECT_TRUE(c.fails);
            EXPECT_EQ(f.number(), Failure::InvalidArgument);
        }
        EXPECT_EQ(strings(packed), c.list);
        // Each path's length is counted from its bytes as it is taken; it must be what the text holds.
        for (qsizetype i = 0; i < packed.size(); ++i) EXPECT_EQ(packed.lengthAt(i), packed.at(i).size()) << i;
    }
}

TEST(ShuffleOrder, EveryIndexOnceAndEveryOrderAlike) {
    Chance chance(42);
    EXPECT_EQ(ShuffleOrder(1, chance), std::vector<qsizetype>{0});
    for (qsizetype n : {2, 3, 10, 40000}) {
        SCOPED_TRACE(n);
        std::vector<qsizetype> order = ShuffleOrder(n, chance);
        std::sort(order.begin(), order.end());
        for (qsizetype i = 0; i < n; ++i) ASSERT_EQ(order[size_t(i)], i);
    }
    // The six orders of three come up alike: 6,000 draws, each order near 1,000.
    std::map<std::vector<qsizetype>, int> seen;
    for (int i = 0; i < 6000; ++i) ++seen[ShuffleOrder(3, chance)];
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

// One generator drawn from twice gives two lists of equal length two orders, not the same one.
TEST(ShuffleOrder, TwoShufflesDrawIndependently) {
    Chance chance = Chance::fromEntropy();
    EXPECT_NE(ShuffleOrder(1000, chance), ShuffleOrder(1000, chance));
    std::set<float> draws;
    for (int i = 0; i < 1000; ++i) {
        const float r = chance.unit();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        EXPECT_EQ(r * 16777216.0f, float(qint64(r * 16777216.0f)));  // 24 bits
        draws.insert(r);
    }
    EXPECT_GT(draws.size(), 990u);
}

// The player holds a list of typical lines in about its file's size: each path costs its text and 4 bytes for
// where it ends, whatever the count, with room made once for the file's bytes as the loader makes it.
TEST(PackedPaths, HoldsAListInAboutItsFilesBytes) {
    const struct {
        const char* name;
        const char* line;  // %1: a number, which makes every line differ
        int lines;
        double mostPerByte;  // what the store may hold per byte of the file
    } cases[] = {
        {"a camera's photos", "IMG_20240101_%1.jpg@c:\\Pictures\\2024\\Holiday", 100'000, 1.1},
        {"the shortest entries", "%1@c:\\", 50'000, 1.5},
        {"deep folders", "%1 Track.flac@c:\\Music\\Alban Berg Quartett\\Late Quartets\\Disc 2\\Op. 132",
         20'000, 1.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArrayList lines;
        qint64 fileBytes = 0;
        for (int i = 0; i < c.lines; ++i) {
            lines << QString::fromLatin1(c.line).arg(1000000 + i).toUtf8();
            fileBytes += lines.last().size() + 2;  // CR LF
        }
        PackedPaths packed;
        packed.reserve(fileBytes);
        for (const QByteArray& line : lines) PlayList::addLine(line, packed);
        packed.appendEmpty();
        ASSERT_EQ(packed.size(), c.lines + 1);
        const qsizetype held = packed.capacityBytes();
        EXPECT_LE(double(held), c.mostPerByte * double(fileBytes)) << held << " for " << fileBytes;
        // Beside the text, 4 bytes a path, and the rest of the index's last block of 16,384 paths at most.
        EXPECT_LE(held - fileBytes, 4 * (c.lines + 1) + 4 * 16384 + 1024);
        // Paths across the index's blocks come back whole.
        for (const int i : {0, 16383, 16384, 16385, c.lines - 1}) {
            const QByteArray& line = lines[i];
            const qsizetype at = line.indexOf('@');
            EXPECT_EQ(packed.at(i), QString::fromUtf8(line.mid(at + 1) + '\\' + line.left(at))) << i;
        }
        EXPECT_EQ(packed.lengthAt(c.lines), 0);
    }
}
