#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>

#include "common/listcodec.h"
#include "deepfolder.h"
#include "platform/files/listio.h"
#include "playerfixture.h"
#include "quorvel/frmsearch.h"
#include "refusedopens.h"
#include "standins.h"

namespace {

class PlayListsTest : public ::testing::Test, public PlayerFixture {};

std::vector<qsizetype> sorted(std::vector<qsizetype> order) {
    std::sort(order.begin(), order.end());
    return order;
}

std::vector<qsizetype> upTo(qsizetype n) {
    std::vector<qsizetype> all(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i) all[size_t(i)] = i;
    return all;
}

}  // namespace

// Lists as the old program wrote them: CR LF, Windows-1252 names, root entries, short and empty lines.
TEST_F(PlayListsTest, ReadsListsFromTheOldPlatform) {
    writeLists("a.bmp@c:\\pics\r\n\r\nab@c:\\\r\nabc@c:\\\r\ncaf\xE9.bmp@c:\\pics",
               "ding.wav@c:\\windows\r\n");
    auto w = startPlayer();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(strings(w->Pictures),
              (QStringList{"c:\\pics\\a.bmp", "c:\\\\abc", "c:\\pics\\caf\u00e9.bmp", ""}));
    EXPECT_EQ(strings(w->Sounds), (QStringList{"c:\\windows\\ding.wav", ""}));
    EXPECT_EQ(sorted(w->PictureOrder), upTo(4));  // the order covers the empty slot too
    EXPECT_EQ(sorted(w->SoundOrder), upTo(2));
}

TEST_F(PlayListsTest, EmptyListsGiveOneEmptySlot) {
    writeLists("", "short\r\n");
    auto w = startPlayer();
    EXPECT_EQ(strings(w->Pictures), QStringList{""});
    EXPECT_EQ(strings(w->Sounds), QStringList{""});
    EXPECT_EQ(w->PictureOrder, std::vector<qsizetype>{0});
    EXPECT_TRUE(messages.isEmpty());
}

// A missing list opens the search, which writes both; then both are read again from the start.
TEST_F(PlayListsTest, AMissingListLeadsToTheSearchAndASecondLoad) {
    m_box.fill({"pics/new.bmp", "snd/new.wav"});
    writeFile(m_box.file("pictures.txt"), "old.bmp@c:\\pics\r\n");
    auto w = startPlayer();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "Search complete");
    EXPECT_EQ(strings(w->Pictures), (QStringList{"c:\\pics\\new.bmp", ""}));
    EXPECT_EQ(strings(w->Sounds), (QStringList{"c:\\snd\\new.wav", ""}));
    EXPECT_EQ(sorted(w->SoundOrder), upTo(2));
}

TEST(PlayListsFailure, OtherFailuresAreToldByNumberAndDescription) {
    const struct {
        const char* name;
        std::function<void(PlayerFixture&)> make;
        const char* message;  // how the message begins
        QStringList pictures;
    } cases[] = {
        {"an entry without @",
         [](PlayerFixture& f) { f.writeLists("a.bmp@c:\\pics\r\nreadme.txt\r\nb.bmp@c:\\pics\r\n", ""); },
         "5Invalid procedure call or argument",
         {"c:\\pics\\a.bmp", ""}},
        {"a folder",
         [](PlayerFixture& f) {
             f.m_box.fill({"pictures.txt/"});
             writeFile(f.m_box.file("sounds.txt"), "");
         },
         "75Path/File access error",
         {""}},
        {"a FIFO",
         [](PlayerFixture& f) {
             mkfifo(QFile::encodeName(f.m_box.file("pictures.txt")).constData(), 0600);
             writeFile(f.m_box.file("sounds.txt"), "");
         },
         "75Path/File access error",
         {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture fixture;
        c.make(fixture);
        auto window = std::make_unique<frmQuorvel>();
        window->start();
        PlayerFixture::waitForLists(*window);
        ASSERT_EQ(fixture.messages.size(), 1);
        EXPECT_TRUE(fixture.messages[0].startsWith(c.message)) << fixture.messages[0].toStdString();
        EXPECT_EQ(strings(window->Pictures), c.pictures);
        EXPECT_TRUE(window->PictureOrder.empty());  // no shuffle after a failure
        EXPECT_TRUE(window->SoundOrder.empty());
    }
}

// Stop ends the search without lists, so loading finds them missing and the search window asks again.
TEST_F(PlayListsTest, AStoppedSearchIsOfferedAgain) {
    m_box.fill({"a/x.bmp", "b/y.wav", "c/z.bmp"});
    int questions = 0;
    auto stopTheFirst = StandIn::answerMessages([&](const QString& text, int buttons) {
        messages << text;
        if (buttons == MessageBox::OkCancel && ++questions == 1) {
            App::resetYieldStats();
            QTimer::singleShot(0, [] {
                if (auto* search = qobject_cast<frmSearch*>(QApplication::activeModalWidget())) {
                    search->cmdStop->click();
                }
            });
        }
        return int(MessageBox::AnswerOk);
    });
    auto w = startPlayer();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(messages.last(), "Search complete");
    EXPECT_EQ(strings(w->Pictures), (QStringList{"c:\\a\\x.bmp", "c:\\c\\z.bmp", ""}));
    EXPECT_EQ(ends, 0);
}

// A bad line is told by list and line, counted over every line of the file from 1, short and empty ones
// included; what was loaded before it stays.
TEST(PlayListsFailure, ABadLineIsToldByItsFileAndNumber) {
    const QByteArray tooLong = QByteArray(ListCodec::kLongestLine, 'x') + "@c:\\";
    const struct {
        const char* name;
        QByteArray pictures, sounds;
        const char* message;
        QStringList loaded;  // Pictures, or Sounds when the pictures loaded
    } cases[] = {
        {"names only",
         "a.bmp@c:\\pics\r\nreadme.txt\r\n",
         "",
         "5Invalid procedure call or argument: c:\\pictures.txt, line 2 has no \"@\"",
         {"c:\\pics\\a.bmp", ""}},
        {"short and empty lines count",
         "\r\nab\r\na.bmp@c:\\x\r\n\r\nno-at-here\r\nb.bmp@c:\\x",
         "",
         "5Invalid procedure call or argument: c:\\pictures.txt, line 5 has no \"@\"",
         {"c:\\x\\a.bmp", ""}},
        {"lone CRs end lines too",
         "a.bmp@c:\\x\r\rnot an entry",
         "",
         "5Invalid procedure call or argument: c:\\pictures.txt, line 3 has no \"@\"",
         {"c:\\x\\a.bmp", ""}},
        {"in the sounds",
         "a.bmp@c:\\x\r\n",
         "x.wav@c:\\\r\nnames only.wav",
         "5Invalid procedure call or argument: c:\\sounds.txt, line 2 has no \"@\"",
         {"c:\\\\x.wav", ""}},
        {"a line too long to be an entry",
         "a.bmp@c:\\x\r\n",
         "x.wav@c:\\\r\n" + tooLong,
         "5Invalid procedure call or argument: c:\\sounds.txt, line 2 is longer than 4194304 bytes",
         {"c:\\\\x.wav", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture fixture;
        fixture.writeLists(c.pictures, c.sounds);
        auto window = std::make_unique<frmQuorvel>();
        window->start();
        PlayerFixture::waitForLists(*window);
        EXPECT_EQ(fixture.messages, QStringList{c.message});
        EXPECT_EQ(strings(window->Sounds.isEmpty() ? window->Pictures : window->Sounds), c.loaded);
        EXPECT_TRUE(window->PictureOrder.empty());
    }
}

// The search writes both lists. A list that is there but cannot be read would be replaced by it, and the
// load would fail again at every start; it is told instead, before any search, and kept. (The tests run as
// root, who reads anything: the seam refuses the open as the system refuses a user.)
TEST(PlayListsFailure, AListThatCannotBeReadIsToldAndNeverReplaced) {
    const struct {
        const char* unreadable;
        const char* missing;
    } cases[] = {{"sounds.txt", "pictures.txt"}, {"pictures.txt", "sounds.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreadable);
        PlayerFixture fixture;
        fixture.m_box.fill({"new.bmp", "new.wav"});
        const QString kept = fixture.m_box.file(c.unreadable);
        writeFile(kept, "mine.wav@c:\\\r\n");
        ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0200), 0);
        const RefusedOpens refused(
            [&](const QByteArray& path) { return path.endsWith(QByteArray("/") + c.unreadable); });
        auto window = std::make_unique<frmQuorvel>();
        window->start();
        PlayerFixture::waitForLists(*window);
        EXPECT_EQ(
            fixture.messages,
            QStringList{
                QStringLiteral("75Path/File access error: c:\\%1 (Permission denied)").arg(c.unreadable)});
        EXPECT_FALSE(QFile::exists(fixture.m_box.file(c.missing)));
        EXPECT_EQ(readFile(kept), "mine.wav@c:\\\r\n");
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0200u);
        EXPECT_EQ(fixture.ends, 0);
    }
}

// Lists in a folder deeper than one system call can name load as any others, and so does the first search's
// writing of them.
TEST_F(PlayListsTest, ListsDeeperThanAPathReachesLoad) {
    const DeepFolder deep(m_box.path(), 5000);
    ASSERT_TRUE(deep.isValid());
    EnvGuard drive("DRIVE_C", deep.path());
    ASSERT_TRUE(deep.write("pictures.txt", "a.bmp@c:\\pics\r\n"));
    ASSERT_TRUE(deep.write("sounds.txt", "ding.wav@c:\\\r\n"));
    auto w = startPlayer();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(strings(w->Pictures), (QStringList{"c:\\pics\\a.bmp", ""}));
    EXPECT_EQ(strings(w->Sounds), (QStringList{"c:\\\\ding.wav", ""}));
    w.reset();

    ASSERT_TRUE(deep.remove("pictures.txt"));
    ASSERT_TRUE(deep.write("new.bmp", "BM"));
    ASSERT_TRUE(deep.write("new.wav", "RIFF"));
    w = startPlayer();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "Search complete");
    EXPECT_EQ(deep.read("pictures.txt"), "new.bmp@c:\\\r\n");
    EXPECT_EQ(deep.read("sounds.txt"), "new.wav@c:\\\r\n");
    EXPECT_EQ(strings(w->Pictures), (QStringList{"c:\\\\new.bmp", ""}));
    EXPECT_EQ(deep.names(), (QStringList{"new.bmp", "new.wav", "pictures.txt", "sounds.txt"}));
}

namespace {

// Bytes this process has read from files so far (/proc/self/io's rchar).
qint64 bytesRead() {
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/io")).split('\n')) {
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

}  // namespace

// A list larger than the memory left is refused before it is read, with the message any failing list gets,
// naming it; the player goes on without it, as after any failure. (The limit is the stand-in's: no test needs
// a list the size of the machine's memory.)
TEST(PlayListsFailure, AListLargerThanTheMemoryLeftIsRefused) {
    const QByteArray twoKB =
        QByteArray("IMG_20240101_123456.jpg@c:\\Pictures\\2024\\Holiday\r\n").repeated(40);
    const struct {
        const char* name;
        QByteArray pictures, sounds;
        qint64 room;
        const char* message;  // empty: none
        qsizetype pictureCount;
    } cases[] = {
        {"pictures too large", twoKB, "ding.wav@c:\\\r\n", 2000,
         "7Out of memory: c:\\pictures.txt (2000 bytes) needs about 2500 bytes to load, and 2000 bytes are "
         "free",
         1},
        {"sounds too large", "a.bmp@c:\\x\r\n", twoKB, 2000,
         "7Out of memory: c:\\sounds.txt (2000 bytes) needs about 2500 bytes to load, and 2000 bytes are "
         "free",
         2},
        {"both within the memory left", twoKB, twoKB, 2500, "", 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture fixture;
        fixture.writeLists(c.pictures, c.sounds);
        const Restore limited = StandIn::limitMemory(c.room);
        auto window = std::make_unique<frmQuorvel>();
        window->start();
        PlayerFixture::waitForLists(*window);
        EXPECT_EQ(fixture.messages, *c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(window->Pictures.size(), c.pictureCount);
        EXPECT_EQ(window->PictureOrder.empty(), *c.message != 0);  // no shuffle after a failure
        EXPECT_EQ(fixture.ends, 0);
    }
}

// Closing the window while a long list loads ends the player at once, and the reading stops within a piece
// of the list: nothing waits for the rest of it, nor is it shuffled or told afterwards.
TEST_F(PlayListsTest, ClosingWhileAListLoadsStopsTheReading) {
    const QByteArray lines =
        QByteArray("IMG_20240101_123456.jpg@c:\\Pictures\\2024\\Holiday\r\n").repeated(20000);
    QFile big(m_box.file("pictures.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(big.write(lines), lines.size());
    big.close();
    writeFile(m_box.file("sounds.txt"), "ding.wav@c:\\\r\n");
    auto window = std::make_unique<frmQuorvel>();
    const qint64 before = bytesRead();
    // Closed as soon as the reading thread is off: no wait here can let a fast machine finish the load first.
    window->start();
    window->close();
    EXPECT_EQ(ends, 1);
    // The window's end waits for its reading thread. A whole load reads the 64 MB list twice over.
    window.reset();
    EXPECT_LT(bytesRead() - before, 16 << 20);
    EXPECT_TRUE(messages.isEmpty());
}
