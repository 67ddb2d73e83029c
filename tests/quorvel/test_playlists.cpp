#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>

#include "playerfixture.h"
#include "quorvel/frmsearch.h"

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
    EXPECT_EQ(w->Pictures, (QStringList{"c:\\pics\\a.bmp", "c:\\\\abc", "c:\\pics\\caf\u00e9.bmp", ""}));
    EXPECT_EQ(w->Sounds, (QStringList{"c:\\windows\\ding.wav", ""}));
    EXPECT_EQ(sorted(w->PictureOrder), upTo(4));  // the order covers the empty slot too
    EXPECT_EQ(sorted(w->SoundOrder), upTo(2));
}

TEST_F(PlayListsTest, EmptyListsGiveOneEmptySlot) {
    writeLists("", "short\r\n");
    auto w = startPlayer();
    EXPECT_EQ(w->Pictures, QStringList{""});
    EXPECT_EQ(w->Sounds, QStringList{""});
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
    EXPECT_EQ(w->Pictures, (QStringList{"c:\\pics\\new.bmp", ""}));
    EXPECT_EQ(w->Sounds, (QStringList{"c:\\snd\\new.wav", ""}));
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
        EXPECT_EQ(window->Pictures, c.pictures);
        EXPECT_TRUE(window->PictureOrder.empty());  // no shuffle after a failure
        EXPECT_TRUE(window->SoundOrder.empty());
    }
}

// Stop ends the search without lists, so loading finds them missing and the search window asks again.
TEST_F(PlayListsTest, AStoppedSearchIsOfferedAgain) {
    m_box.fill({"a/x.bmp", "b/y.wav", "c/z.bmp"});
    int questions = 0;
    auto stopTheFirst =
        hookForTest(&MessageBox::setResponderForTesting, [&](const QString& text, int buttons) {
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
    EXPECT_EQ(w->Pictures, (QStringList{"c:\\a\\x.bmp", "c:\\c\\z.bmp", ""}));
    EXPECT_EQ(ends, 0);
}
