#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/sortedstrings.h"

namespace {

// A letter and a number: "t5". Appended, not "t" + ...: GCC 12 takes that for an overflow at -O3.
std::string named(char letter, int number) {
    std::string text(1, letter);
    text += std::to_string(number);
    return text;
}

using Runs = std::vector<std::pair<qsizetype, qsizetype>>;

// The obvious implementation the tree must agree with.
struct Model {
    struct Item {
        std::string text;
        bool selected = false;
    };
    std::vector<Item> items;

    static bool less(const std::string& a, const std::string& b) { return SortedStrings::compare(a, b) < 0; }

    qsizetype insert(const std::string& s) {
        auto at = std::upper_bound(items.begin(), items.end(), s,
                                   [](const std::string& v, const Item& it) { return less(v, it.text); });
        const auto placed = items.insert(at, Item{s, false});
        return placed - items.begin();
    }
    qsizetype selectedCount() const {
        return std::count_if(items.begin(), items.end(), [](const Item& it) { return it.selected; });
    }
    Runs runs() const {
        Runs r;
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
            if (!items[i].selected) continue;
            if (!r.empty() && r.back().second == i - 1)
                r.back().second = i;
            else
                r.emplace_back(i, i);
        }
        return r;
    }
};

Runs runsOf(const SortedStrings& s) {
    Runs r;
    s.forEachSelectedRun([&r](qsizetype a, qsizetype b) { r.emplace_back(a, b); });
    return r;
}

std::vector<std::string> textsOf(const SortedStrings& s) {
    std::vector<std::string> t;
    s.forEach([&t](QByteArrayView v) { t.emplace_back(v.data(), v.size()); });
    return t;
}

void expectSame(const SortedStrings& s, const Model& m) {
    ASSERT_EQ(s.count(), qsizetype(m.items.size()));
    for (qsizetype i = 0; i < s.count(); ++i) {
        ASSERT_EQ(s.utf8At(i).toStdString(), m.items[i].text) << "at " << i;
        ASSERT_EQ(s.isSelected(i), m.items[i].selected) << "at " << i;
    }
    ASSERT_EQ(s.selectedCount(), m.selectedCount());
    ASSERT_EQ(runsOf(s), m.runs());
    std::vector<std::string> expected;
    for (const auto& it : m.items) expected.push_back(it.text);
    ASSERT_EQ(textsOf(s), expected);
}

// Texts with shared prefixes, case variants and exact repeats, mostly short, some near 1 KB so leaves fill by
// bytes, a few longer than a leaf's text room.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_rng(seed) {}

    std::string make() {
        static const char* const stems[] = {"IMG_", "img_", "Report@c:\\Users\\me", "report@C:\\users\\",
                                            "zeta", "_x",   "\xc3\xa9t\xc3\xa9",    "\xc3\x89T\xc3\x89"};
        std::string s = stems[pick(8)];
        const int kind = pick(100);
        const int extra = kind < 75 ? pick(40) : kind < 98 ? 300 + pick(900) : 5000 + pick(4000);
        static const char alphabet[] = "aAbBcC019._@\\";
        for (int i = 0; i < extra; ++i) s += alphabet[pick(sizeof alphabet - 1)];
        if (!m_made.empty() && pick(10) == 0) s = m_made[pick(int(m_made.size()))];
        m_made.push_back(s);
        return s;
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

private:
    std::mt19937 m_rng;
    std::vector<std::string> m_made;
};

QByteArrayView view(const char* s) { return QByteArrayView(s, qsizetype(std::strlen(s))); }

TEST(SortedStrings, CompareFoldsAsciiCaseAndBreaksTiesOnRawBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},
        {"abc", "abc", 0},
        {"", "a", -1},
        {"a", "B", -1},
        {"B", "a", 1},
        {"ab", "abc", -1},
        {"ABC", "abc", -1},  // equal when folded: raw 'A' < 'a'
        {"aB", "Ab", 1},     // the first raw difference decides
        {"abC", "ABd", -1},  // folded difference beats an earlier case difference
        {"_", "a", -1},      // letters compare as lower case, so '_' (0x5f) sorts before them
        {"_", "A", -1},
        {"Z", "a", 1},
        {"z", "\xc3\xa4", -1},         // UTF-8 lead bytes sort after ASCII
        {"\xc3\x84", "\xc3\xa4", -1},  // no folding outside ASCII
        {"IMG_0001.jpg@c:\\Users\\me\\Pictures", "img_0001.JPG@C:\\users\\me\\pictures", -1},
        {"IMG_0001.jpg@c:\\Users\\me\\Pictures\\2019", "IMG_0001.jpg@c:\\Users\\me\\Pictures\\2020", -1},
        {"long common prefix here then X", "long common prefix here then y", -1},
    };
    for (const Case& c : cases) {
        const int ab = SortedStrings::compare(view(c.a), view(c.b));
        const int ba = SortedStrings::compare(view(c.b), view(c.a));
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(SortedStrings, InsertKeepsOrderAndPutsEqualTextsAfterOldOnes) {
    SortedStrings s;
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.insert("abc"), 0);
    EXPECT_EQ(s.insert("b"), 1);
    EXPECT_EQ(s.insert("ABC"), 0);
    EXPECT_EQ(s.insert("Abc"), 1);
    EXPECT_EQ(s.insert("_"), 0);
    s.setSelected(4, true);  // the first "b"
    EXPECT_EQ(s.insert("b"), 5);
    EXPECT_EQ(textsOf(s), (std::vector<std::string>{"_", "ABC", "Abc", "abc", "b", "b"}));
    EXPECT_TRUE(s.isSelected(4));
    EXPECT_FALSE(s.isSelected(5));
    EXPECT_EQ(s.count(), 6);
}

TEST(SortedStrings, OutOfRangeIndicesAreHarmless) {
    SortedStrings s;
    EXPECT_EQ(s.at(0), QString());
    s.insert("a");
    for (qsizetype i : {qsizetype(-1), qsizetype(1), qsizetype(1000)}) {
        EXPECT_EQ(s.at(i), QString());
        EXPECT_TRUE(s.utf8At(i).isEmpty());
        EXPECT_FALSE(s.isSelected(i));
        s.setSelected(i, true);
        s.removeAt(i);
    }
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.selectedCount(), 0);
}

TEST(SortedStrings, NonAsciiTextsRoundTrip) {
    const QString texts[] = {QStringLiteral("b"), QString::fromUtf8("\xc3\x84pfel@c:\\B\xc3\xa4ume"),
                             QString::fromUtf8("\xc3\xa4pfel"), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"),
                             QString::fromUtf8("\xf0\x9f\x98\x80.jpg"), QString(),
                             // A name may start with U+FEFF, which is no byte-order mark inside a list.
                             QStringLiteral(u"\uFEFFz.wav@c:\\")};
    SortedStrings s;
    for (const QString& t : texts) s.insert(t);
    // Raw UTF-8 byte order: empty, ASCII, then by lead bytes.
    const QString expected[] = {QString(), texts[0], texts[1], texts[2], texts[3], texts[6], texts[4]};
    ASSERT_EQ(s.count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(s.at(i), expected[i]) << i;
        EXPECT_EQ(s.utf8At(i), expected[i].toUtf8()) << i;
    }
}

// Random inserts, removals and selection changes against the model. With texts up to a few KB a leaf holds
// only a handful of items, so some 2000 items need hundreds of leaves and several inner levels; growing and
// then emptying the list splits, merges and refills nodes on every level.
TEST(SortedStrings, MatchesModelUnderRandomEdits) {
    TextMaker texts(20240611);
    SortedStrings s;
    Model m;
    const auto step = [&](int insertPercent) {
        const int op = texts.pick(100);
        if (op < insertPercent || m.items.empty()) {
            const std::string t = texts.make();
            ASSERT_EQ(s.insertUtf8(t), m.insert(t)) << t;
        } else if (op < insertPercent + (100 - insertPercent) * 2 / 3) {
            const int i = texts.pick(int(m.items.size()));
            s.removeAt(i);
            m.items.erase(m.items.begin() + i);
        } else {
            const int i = texts.pick(int(m.items.size()));
            const bool on = texts.pick(3) != 0;
            s.setSelected(i, on);
            m.items[i].selected = on;
        }
        if (!m.items.empty()) {
            const int i = texts.pick(int(m.items.size()));
            ASSERT_EQ(s.utf8At(i).toStdString(), m.items[i].text);
        }
    };
    for (int i = 0; i < 3000; ++i) {
        ASSERT_NO_FATAL_FAILURE(step(80));
        if (i % 250 == 0) {
            ASSERT_NO_FATAL_FAILURE(expectSame(s, m));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectSame(s, m));
    EXPECT_GT(s.count(), 1500);
    for (int i = 0; !m.items.empty(); ++i) {
        ASSERT_NO_FATAL_FAILURE(step(15));
        if (i % 250 == 0) {
            ASSERT_NO_FATAL_FAILURE(expectSame(s, m));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectSame(s, m));
    // Usable again once emptied.
    EXPECT_EQ(s.insert("again"), 0);
    EXPECT_EQ(s.at(0), "again");
}

TEST(SortedStrings, SelectionStaysWithItsItem) {
    SortedStrings s;
    for (int i = 0; i < 300; ++i) s.insert(QStringLiteral("m%1").arg(i, 4, 10, QChar(u'0')));
    for (int i : {0, 63, 64, 150, 299}) s.setSelected(i, true);
    // Texts sorting before every "m" shift all items, across leaves.
    for (int i = 0; i < 200; ++i) s.insert(QStringLiteral("a%1").arg(i));
    EXPECT_EQ(s.selectedCount(), 5);
    for (int i : {0, 63, 64, 150, 299}) {
        EXPECT_TRUE(s.isSelected(200 + i)) << i;
        EXPECT_EQ(s.at(200 + i), QStringLiteral("m%1").arg(i, 4, 10, QChar(u'0')));
    }
    s.removeAt(200 + 63);
    EXPECT_EQ(s.selectedCount(), 4);
    EXPECT_TRUE(s.isSelected(200 + 63));  // was item 64
    EXPECT_FALSE(s.isSelected(200 + 62));
}

TEST(SortedStrings, SelectedRunsJoinAcrossLeaves) {
    struct Case {
        std::vector<std::pair<int, int>> select;  // inclusive ranges set on
        std::vector<int> clear;                   // then set off
        Runs runs;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{{0, 0}}, {}, {{0, 0}}},
        {{{0, 999}}, {}, {{0, 999}}},
        {{{0, 999}}, {500}, {{0, 499}, {501, 999}}},
        {{{5, 700}}, {}, {{5, 700}}},
        {{{63, 64}, {66, 66}}, {}, {{63, 64}, {66, 66}}},
        {{{0, 0}, {2, 2}, {999, 999}}, {}, {{0, 0}, {2, 2}, {999, 999}}},
    };
    SortedStrings s;
    for (int i = 0; i < 1000; ++i) s.insert(QStringLiteral("item %1").arg(i, 4, 10, QChar(u'0')));
    for (const Case& c : cases) {
        s.setAllSelected(false);
        qsizetype n = 0;
        for (auto [a, b] : c.select) {
            for (int i = a; i <= b; ++i) s.setSelected(i, true);
            n += b - a + 1;
        }
        for (int i : c.clear) s.setSelected(i, false);
        EXPECT_EQ(runsOf(s), c.runs);
        EXPECT_EQ(s.selectedCount(), n - qsizetype(c.clear.size()));
    }
    s.setAllSelected(true);
    EXPECT_EQ(runsOf(s), (Runs{{0, 999}}));
    EXPECT_EQ(s.selectedCount(), 1000);
}

// Both ways of taking: item by item for a few, a rebuild for many.
TEST(SortedStrings, TakeSelectedSplitsTheList) {
    for (int every : {1, 2, 3, 97, 1000}) {
        SortedStrings s;
        Model kept, taken;
        for (int i = 0; i < 1000; ++i) {
            const std::string t = named('t', i * 7919 % 1000);
            s.insertUtf8(t);
        }
        for (qsizetype i = 0; i < s.count(); ++i) {
            const bool on = i % every == 1 % every;
            s.setSelected(i, on);
            (on ? taken : kept).items.push_back({s.utf8At(i).toStdString(), false});
        }
        SortedStrings out = s.takeSelected();
        ASSERT_NO_FATAL_FAILURE(expectSame(s, kept)) << every;
        ASSERT_NO_FATAL_FAILURE(expectSame(out, taken)) << every;
        EXPECT_EQ(s.takeSelected().count(), 0);
        // Both lists keep working.
        s.insert("t5");
        out.insert("t5");
    }
}

// Into a larger list one by one, into a similar one by merging, and into an empty one by taking over.
TEST(SortedStrings, InsertAllMergesAndKeepsOwnSelection) {
    for (int theirCount : {0, 3, 690, 3000}) {
        SortedStrings mine, theirs;
        Model m;
        for (int i = 0; i < 2000; i += 2) {
            const std::string t = named('e', i);
            mine.insertUtf8(t);
            m.insert(t);
        }
        for (int i = 0; i < theirCount; ++i) {
            // Every third text repeats one of ours: ours must stay first.
            const std::string t = named('e', i % 3 == 0 ? i / 3 * 2 : 2 * i + 1);
            theirs.insertUtf8(t);
            m.insert(t);
            theirs.setSelected(theirs.count() - 1, true);
        }
        for (qsizetype i = 0; i < mine.count(); i += 5) mine.setSelected(i, true);
        // Mark which model items are ours and selected: ours come first among equals.
        qsizetype o = 0;
        for (auto& it : m.items) {
            if (o < mine.count() && it.text == mine.utf8At(o).toStdString())
                it.selected = mine.isSelected(o++);
        }
        ASSERT_EQ(o, mine.count());
        mine.insertAll(std::move(theirs));
        EXPECT_EQ(theirs.count(), 0);
        ASSERT_NO_FATAL_FAILURE(expectSame(mine, m)) << theirCount;

        SortedStrings empty;
        empty.insertAll(std::move(mine));
        for (auto& it : m.items) it.selected = false;
        ASSERT_NO_FATAL_FAILURE(expectSame(empty, m)) << theirCount;
        EXPECT_TRUE(mine.isEmpty());
    }
}

TEST(SortedStrings, ClearAndMoveLeaveUsableLists) {
    SortedStrings s;
    for (int i = 0; i < 500; ++i) s.insert(QStringLiteral("x%1").arg(i));
    s.setAllSelected(true);
    SortedStrings moved(std::move(s));
    EXPECT_EQ(moved.count(), 500);
    EXPECT_EQ(moved.selectedCount(), 500);
    EXPECT_EQ(s.count(), 0);  // NOLINT(bugprone-use-after-move): a moved-from list is empty and usable
    EXPECT_EQ(s.insert("y"), 0);
    SortedStrings assigned;
    assigned.insert("old");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.count(), 500);
    EXPECT_EQ(assigned.at(0), "x0");
    moved = std::move(assigned);
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(moved.selectedCount(), 0);
    EXPECT_TRUE(runsOf(moved).empty());
    EXPECT_EQ(moved.insert("z"), 0);
    EXPECT_FALSE(moved.isSelected(0));
}

// Empty texts take no room, so a leaf may hold items and no text at all; removing them must still work (and
// stay clean under the sanitizers, which caught a copy from the absent text).
TEST(SortedStrings, EmptyTextsComeAndGo) {
    for (const int empties : {1, 3, 200}) {
        SCOPED_TRACE(empties);
        SortedStrings s;
        for (int i = 0; i < empties; ++i) EXPECT_EQ(s.insert(QString()), i);
        s.removeAt(0);
        EXPECT_EQ(s.count(), empties - 1);
        EXPECT_EQ(s.insert("a"), empties - 1);
        s.setSelected(0, true);
        SortedStrings taken = s.takeSelected();  // an empty text, or "a" when it was the only item
        EXPECT_EQ(taken.count(), 1);
        EXPECT_EQ(s.count(), empties - 1);
        while (s.count() > 0) s.removeAt(0);
        taken.removeAt(0);
        EXPECT_TRUE(taken.isEmpty());
    }
}

}  // namespace

// A sorted batch merged in lands where inserting its texts one by one would put them: after equal items
// already there, in batch order, unselected, while the old items keep their selection.
TEST(SortedStrings, InsertSortedMatchesOneByOneInserts) {
    auto numbered = [](const char* stem, int from, int to, int step = 1) {
        std::vector<std::string> t;
        for (int i = from; i < to; i += step) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%05d", stem, i);
            t.push_back(text);
        }
        return t;
    };
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Long texts that all fall between two neighbours of a large list: their leaf splits into dozens, and so
    // does the inner node above it.
    std::vector<std::string> crowd;
    for (int i = 0; i < 600; ++i)
        crowd.push_back("e10000" + std::string(300, char('a' + i % 26)) + std::to_string(i));
    struct Case {
        const char* name;
        std::vector<std::string> old;
        std::vector<std::string> batch;
    };
    const Case cases[] = {
        {"empty store", {}, {"b", "a", "B", "a", "c"}},
        {"empty batch", numbered("e", 0, 10), {}},
        {"batch before", numbered("m", 0, 100), numbered("a", 0, 30)},
        {"batch after", numbered("m", 0, 100), numbered("z", 0, 30)},
        {"interleaved", numbered("e", 0, 200, 2), numbered("e", 1, 200, 2)},
        {"duplicates of old and of each other", numbered("e", 0, 50),
         concat(numbered("e", 0, 50, 7), numbered("e", 0, 50, 7))},
        {"equal keys differing in case", {"abc", "ABC", "Abc"}, {"aBc", "ABC", "abc", "abc"}},
        {"batch larger than a leaf", numbered("e", 0, 10), numbered("e", 0, 400)},
        {"one text into a large list", numbered("e", 0, 5000), {"e02500x"}},
        {"a few into each leaf of a large list", numbered("e", 0, 20000, 2), numbered("e", 1, 600, 2)},
        {"repeats into a large list", numbered("e", 0, 10000),
         concat(numbered("e", 0, 10000, 100), numbered("e", 0, 10000, 100))},
        {"scattered into a large list", numbered("e", 0, 20000), numbered("e", 3, 20000, 331)},
        {"crowding one leaf of a large list", numbered("e", 0, 20000), crowd},
        {"empty texts", {"", "a"}, {"", "", "b"}},
    };
    // Old items inserted one by one leave full leaves behind; built in one batch, leaves have room.
    for (const bool oldInOneBatch : {false, true})
        for (const Case& c : cases) {
            SortedStrings s;
            Model m;
            for (const std::string& t : c.old) {
                if (!oldInOneBatch) s.insertUtf8(t);
                m.insert(t);
            }
            if (oldInOneBatch) {
                std::vector<QByteArrayView> old;
                for (const auto& it : m.items) old.emplace_back(it.text);
                s.insertSorted(old);
            }
            // Every third old item selected: equal texts show by their flags whether the old ones stayed
            // first.
            for (qsizetype i = 0; i < s.count(); i += 3) {
                s.setSelected(i, true);
                m.items[size_t(i)].selected = true;
            }
            std::vector<std::string> batch = c.batch;
            std::stable_sort(batch.begin(), batch.end(), Model::less);
            std::vector<QByteArrayView> views;
            for (const std::string& t : batch) {
                views.emplace_back(t);
                m.insert(t);
            }
            s.insertSorted(views);
            ASSERT_NO_FATAL_FAILURE(expectSame(s, m))
                << c.name << (oldInOneBatch ? ", old in one batch" : "");
            // Still a sound tree: removing and inserting afterwards agree with the model too.
            for (qsizetype i = s.count() - 1; i >= 0; i -= 5) {
                s.removeAt(i);
                m.items.erase(m.items.begin() + i);
            }
            EXPECT_EQ(s.insert("e02500"), m.insert("e02500"))
                << c.name << (oldInOneBatch ? ", old in one batch" : "");
            ASSERT_NO_FATAL_FAILURE(expectSame(s, m))
                << c.name << (oldInOneBatch ? ", old in one batch" : "");
        }
}

// Batches of every size, texts long and short, repeats and case twins, merged into a growing list.
TEST(SortedStrings, InsertSortedMatchesModelUnderRandomBatches) {
    TextMaker maker(7);
    SortedStrings s;
    Model m;
    for (const int size : {1, 2, 5, 64, 3, 300, 1, 17, 2000, 40, 1, 90, 7, 500, 2, 33}) {
        std::vector<std::string> batch;
        for (int i = 0; i < size; ++i) batch.push_back(maker.make());
        std::stable_sort(batch.begin(), batch.end(), Model::less);
        std::vector<QByteArrayView> views(batch.begin(), batch.end());
        for (const std::string& t : batch) m.insert(t);
        s.insertSorted(views);
        ASSERT_NO_FATAL_FAILURE(expectSame(s, m)) << size;
        for (int i = 0; i < 10 && s.count() > 0; ++i) {
            const qsizetype at = maker.pick(int(s.count()));
            const bool on = maker.pick(2) == 0;
            s.setSelected(at, on);
            m.items[size_t(at)].selected = on;
        }
    }
}
