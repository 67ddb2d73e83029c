#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cmath>

#include "platform/controls/twips.h"
#include "platform/files/folderreader.h"
#include "playerfixture.h"
#include "quorvel/frmsearch.h"
#include "standins.h"

// Failures show places as places.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

const QString kQuestion =
    "This appears to be your first time using Quorvel. Quorvel needs a list of sound and picture files, and "
    "will "
    "now search for these and store the names and locations.";

class FirstSearchTest : public ::testing::Test, public PlayerFixture {
protected:
    QByteArray pictures() const { return readFile(m_box.file("pictures.txt")); }
    QByteArray sounds() const { return readFile(m_box.file("sounds.txt")); }
    bool listsExist() const {
        return QFile::exists(m_box.file("pictures.txt")) || QFile::exists(m_box.file("sounds.txt"));
    }
};

}  // namespace

TEST_F(FirstSearchTest, WritesBothListsFromTheWholeDrive) {
    // Today's formats, in any case; icons, MIDI and hidden folders are left out.
    m_box.fill({"logo.bmp",    "chime.WAV",      "pics/b.BMP",  "pics/a.bmp", "pics/a.png",  "pics/c.JPG",
                "pics/d.jpeg", "pics/e.webp",    "pics/f.tif",  "pics/g.gif", "icons/a.svg", "icons/a.ico",
                "notes.txt",   "snd/deep/x.wav", "snd/s.ogg",   "snd/t.OPUS", "snd/u.flac",  "snd/v.mp3",
                "snd/w.oga",   "snd/m.mid",      ".hide/h.bmp", ".hide/h.ogg"});
    QStringList captions;
    auto captured = StandIn::answerMessages([&](const QString& text, int buttons) {
        messages << text;
        captions << QApplication::activeModalWidget()->windowTitle();
        EXPECT_EQ(buttons, text == kQuestion ? MessageBox::OkCancel : MessageBox::Ok);
        return int(MessageBox::AnswerOk);
    });
    frmSearch search;
    EXPECT_EQ(search.windowTitle(), "Quorvel picture file search");
    search.exec();
    EXPECT_EQ(messages, (QStringList{kQuestion, "Search complete"}));
    EXPECT_EQ(captions, (QStringList{"Quorvel picture file search", "Quorvel sound file search"}));
    // Sorted as the list keeps them; the root's own files end in the root's backslash.
    EXPECT_EQ(pictures(),
              QByteArray("a.bmp@c:\\pics\r\na.png@c:\\pics\r\nb.BMP@c:\\pics\r\nc.JPG@c:\\pics\r\n"
                         "d.jpeg@c:\\pics\r\ne.webp@c:\\pics\r\nf.tif@c:\\pics\r\ng.gif@c:\\pics\r\n"
                         "logo.bmp@c:\\\r\n"));
    EXPECT_EQ(sounds(), QByteArray("chime.WAV@c:\\\r\ns.ogg@c:\\snd\r\nt.OPUS@c:\\snd\r\nu.flac@c:\\snd\r\n"
                                   "v.mp3@c:\\snd\r\nw.oga@c:\\snd\r\nx.wav@c:\\snd\\deep\r\n"));
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(search.isVisible());
}

// With no subfolder the file box still shows the root at the second search; its files are collected anyway.
TEST_F(FirstSearchTest, CollectsTheRootWhenTheFileBoxAlreadyShowsIt) {
    m_box.fill({"logo.bmp", "ding.wav"});
    frmSearch search;
    search.exec();
    EXPECT_EQ(pictures(), QByteArray("logo.bmp@c:\\\r\n"));
    EXPECT_EQ(sounds(), QByteArray("ding.wav@c:\\\r\n"));
}

TEST_F(FirstSearchTest, ADriveWithoutPicturesGivesAnEmptyList) {
    m_box.fill({"a/ding.wav"});
    frmSearch search;
    search.exec();
    EXPECT_TRUE(QFile::exists(m_box.file("pictures.txt")));
    EXPECT_EQ(pictures(), QByteArray());
    EXPECT_EQ(sounds(), QByteArray("ding.wav@c:\\a\r\n"));
}

TEST_F(FirstSearchTest, CancelEndsWithNoListWritten) {
    m_box.fill({"a.bmp"});
    answer = MessageBox::AnswerCancel;
    frmSearch search;
    search.exec();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(messages, QStringList{kQuestion});
    EXPECT_FALSE(listsExist());
}

// The lists are laid out once the window is shown, from its outer size (frame included): a and b are the
// width and height rounded to whole twips.
TEST_F(FirstSearchTest, LaysOutItsListsFromItsOuterSize) {
    answer = MessageBox::AnswerCancel;
    frmSearch search;
    QRect frame, client, list, dir, file;
    auto seen = StandIn::answerMessages([&](const QString&, int) {
        frame = search.frameGeometry();
        client = search.geometry();
        list = search.List1->geometry();
        dir = search.Dir1->geometry();
        file = search.File1->geometry();
        return int(MessageBox::AnswerCancel);
    });
    search.exec();
    ASSERT_NE(frame, client) << "no frame to tell the outer size from the inner";
    const double W = Twips::fromPixels(frame.width()), H = Twips::fromPixels(frame.height());
    const double a = double(std::llround(W)), b = double(std::llround(H));
    const auto px = [](double twips) { return Twips::toPixels(twips); };
    EXPECT_EQ(list, QRect(px(0.01 * a), px(0.01 * b), px(0.5 * a), px(0.8 * b)));
    EXPECT_EQ(dir, QRect(px(0.55 * W), list.top(), px(0.4 * W), list.height()));
    EXPECT_EQ(file, QRect(px(0.6 * W), px(0.4 * H), px(0.3 * W), px(0.5 * b)));
}

// Stop ends the walk and closes the window without writing, so the player asks again.
TEST_F(FirstSearchTest, StopEndsTheSearchWithoutLists) {
    m_box.fill({"a/x.bmp", "b/y.bmp", "c/z.bmp"});
    frmSearch search;
    int stops = 0;
    auto stopAtFirstYield = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        App::resetYieldStats();
        QTimer::singleShot(0, &search, [&] {
            ++stops;
            search.cmdStop->click();
        });
        return int(MessageBox::AnswerOk);
    });
    search.exec();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(messages, QStringList{kQuestion});
    EXPECT_FALSE(listsExist());
    EXPECT_EQ(ends, 0);
}

TEST_F(FirstSearchTest, TheCloseBoxEndsTheProgramWithAMessage) {
    m_box.fill({"a/x.bmp", "b/y.bmp"});
    frmSearch search;
    auto closeAtFirstYield = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        if (text == kQuestion) {
            App::resetYieldStats();
            QTimer::singleShot(0, &search, [&] { search.close(); });
        }
        return int(MessageBox::AnswerOk);
    });
    search.exec();
    EXPECT_EQ(messages, (QStringList{kQuestion, "Search incomplete, no lists made"}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(listsExist());
}

// Esc is not the close box: the window has no cancel button, and the search goes on.
TEST_F(FirstSearchTest, EscDoesNotEndTheSearch) {
    m_box.fill({"a/x.bmp", "b/y.wav"});
    frmSearch search;
    auto escAtFirstYield = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        if (text == kQuestion) {
            App::resetYieldStats();
            QTimer::singleShot(0, &search, [&] { QTest::keyClick(&search, Qt::Key_Escape); });
        }
        return int(MessageBox::AnswerOk);
    });
    search.exec();
    EXPECT_EQ(messages, (QStringList{kQuestion, "Search complete"}));
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(pictures(), QByteArray("x.bmp@c:\\a\r\n"));
}

TEST_F(FirstSearchTest, AListThatCannotBeWrittenIsToldAndEndsTheProgram) {
    m_box.fill({"pictures.txt/", "a.bmp"});  // a folder where the list would go
    frmSearch search;
    search.exec();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains("pictures.txt")) << messages[1].toStdString();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(QFile::exists(m_box.file("sounds.txt")));
}

TEST_F(FirstSearchTest, AMissingDriveFolderIsToldNotSearched) {
    EnvGuard gone("DRIVE_C", QFile::encodeName(m_box.file("no such folder")));
    frmSearch search;
    search.exec();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith("Drive c:\\ cannot be searched")) << messages[1].toStdString();
    EXPECT_EQ(ends, 1);
}

// Under a file size limit the save is refused as on a full disk, named and told, instead of the signal ending
// the program silently with a hidden temporary file left behind; the old list stays. In the test's own
// process, the limit and the signal's handling put back afterwards.
TEST_F(FirstSearchTest, AFileSizeLimitIsToldAsAFullDiskAndKeepsTheOldList) {
    QStringList files;
    for (int i = 0; i < 500; ++i)
        files << QStringLiteral("pics/a picture with a rather long name %1.bmp").arg(i);
    m_box.fill(files);
    writeFile(m_box.file("pictures.txt"), "old.bmp@c:\\\r\n");
    const FileSizeLimit limit(19 * 1024);
    ASSERT_TRUE(limit.isSet());
    App::ignoreFileSizeSignal();
    frmSearch search;
    search.exec();
    EXPECT_EQ(messages, (QStringList{kQuestion, "Disk full: c:\\pictures.txt (File too large)"}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pictures(), "old.bmp@c:\\\r\n");
    EXPECT_EQ(QDir(m_box.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pictures.txt"});
}

// One walk finds both lists: each folder is visited once, and the sound search's turn still shows its caption
// and its list in List1 before the list is written.
TEST_F(FirstSearchTest, OneWalkFindsBothLists) {
    m_box.fill({"a/x.bmp", "a/x.wav", "b/c/y.png", "b/z.ogg", "d/notes.txt"});
    frmSearch search;
    QMap<QString, int> visits;
    QObject::connect(search.File1, &FileBox::pathChanged, &search, [&] { ++visits[search.File1->path()]; });
    QStringList shownWithTheSoundCaption;
    QObject::connect(&search, &QWidget::windowTitleChanged, &search, [&](const QString& title) {
        if (title != "Quorvel sound file search") return;
        QTimer::singleShot(0, &search, [&] {
            for (int i = 0; i < search.List1->count(); ++i) shownWithTheSoundCaption << search.List1->item(i);
        });
    });
    auto answer = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        return int(MessageBox::AnswerOk);
    });
    search.exec();
    EXPECT_EQ(messages, (QStringList{kQuestion, "Search complete"}));
    for (auto it = visits.cbegin(); it != visits.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_TRUE(visits.contains("c:\\b\\c"));
    EXPECT_EQ(shownWithTheSoundCaption, (QStringList{"x.wav@c:\\a", "z.ogg@c:\\b"}));
    EXPECT_EQ(pictures(), QByteArray("x.bmp@c:\\a\r\ny.png@c:\\b\\c\r\n"));
    EXPECT_EQ(sounds(), QByteArray("x.wav@c:\\a\r\nz.ogg@c:\\b\r\n"));
}

// Stop in the sound search's turn ends it there: the picture list is written, the sound list is not.
TEST_F(FirstSearchTest, StopInTheSoundSearchKeepsOnlyThePictureList) {
    m_box.fill({"a/x.bmp", "b/y.wav"});
    frmSearch search;
    QObject::connect(&search, &QWidget::windowTitleChanged, &search, [&](const QString& title) {
        if (title == "Quorvel sound file search")
            QTimer::singleShot(0, &search, [&] { search.cmdStop->click(); });
    });
    auto answer = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        return int(MessageBox::AnswerOk);
    });
    search.exec();
    EXPECT_EQ(messages, QStringList{kQuestion});
    EXPECT_EQ(pictures(), QByteArray("x.bmp@c:\\a\r\n"));
    EXPECT_FALSE(QFile::exists(m_box.file("sounds.txt")));
    EXPECT_EQ(ends, 0);
}
