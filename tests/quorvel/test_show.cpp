#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QScreen>
#include <sstream>

#include "eventually.h"
#include "platform/controls/twips.h"
#include "playerfixture.h"
#include "quorvel/autoshow.h"
#include "quorvel/playercommandline.h"
#include "quorvel/playerkeys.h"

namespace {

class ShowTest : public ::testing::Test, public PlayerFixture {
protected:
    std::unique_ptr<frmQuorvel> twoOfEach(ShowOptions options = {}) {
        writeLists("p0.bmp@c:\\\r\np1.bmp@c:\\\r\n", "s0.wav@c:\\\r\ns1.wav@c:\\\r\n");
        auto w = startPlayer(options);
        w->PictureOrder = {0, 1, 2};
        w->SoundOrder = {0, 1, 2};
        return w;
    }
};

}  // namespace

// Automatic steps come at each sound's end, told by the mixer; a step's end that comes while they are paused,
// or after a step taken since, brings no step.
TEST_F(ShowTest, AutomaticStepsComeAtEachSoundsEnd) {
    auto w = twoOfEach();
    EXPECT_FALSE(w->autoSteps());
    EXPECT_TRUE(w->btnPlay->toolTip().contains("Automatic steps off"));
    w->toggleAutoSteps();  // nothing shown yet: the first step comes at once
    EXPECT_TRUE(w->autoSteps());
    EXPECT_TRUE(w->btnPlay->toolTip().contains("Automatic steps on"));
    EXPECT_EQ(plays, QStringList{"c:\\\\s0.wav 3"});
    Sound::reportEnded();
    EXPECT_EVENTUALLY_EQ(plays.size(), 2, 5000);
    EXPECT_EQ(plays.last(), "c:\\\\s1.wav 3");
    EXPECT_EQ(w->SoundPos, 2);

    w->toggleAutoSteps();
    EXPECT_TRUE(w->btnPlay->toolTip().contains("Automatic steps paused"));
    Sound::reportEnded();
    QTest::qWait(100);
    EXPECT_EQ(plays.size(), 2);

    // By hand, then the end of that step's sound: one step each, not two.
    w->toggleAutoSteps();
    w->btnPlay->click();
    EXPECT_EQ(plays.size(), 3);
    Sound::reportEnded();
    EXPECT_EVENTUALLY_EQ(plays.size(), 4, 5000);
    QTest::qWait(100);
    EXPECT_EQ(plays.size(), 4);
}

// A step with no sound that ends (none that plays, or a loop) is followed after the wait, which the keys set.
TEST_F(ShowTest, StepsWithoutASoundThatEndsComeAfterTheWait) {
    ShowOptions options;
    options.autoSteps = true;
    options.autoDelayMs = AutoShow::kShortestDelayMs;
    soundsPlay = false;
    auto w = twoOfEach(options);
    EXPECT_EQ(plays.size(), 1);  // started with --auto: the first step at once
    EXPECT_EVENTUALLY_EQ(plays.size(), 2, 5000);

    soundsPlay = true;
    w->btnLoop->click();  // looping: the sound never ends, the wait counts
    const qsizetype looped = plays.size();
    EXPECT_TRUE(plays.last().endsWith(" 9"));
    EXPECT_EVENTUALLY_EQ(plays.size(), looped + 1, 5000);

    w->changeAutoDelay(-5000);
    EXPECT_EQ(w->autoDelayMs(), AutoShow::kShortestDelayMs);
    w->changeAutoDelay(2000);
    EXPECT_EQ(w->autoDelayMs(), 3000);
    EXPECT_TRUE(w->btnPlay->toolTip().contains("every 3 s"));
    EXPECT_TRUE(w->pictDest->accessibleDescription().contains("every 3 s") ||
                (QApplication::focusWidget() &&
                 QApplication::focusWidget()->accessibleDescription().contains("every 3 s")));
}

// However short the sounds, automatic steps come a second apart at the least: each paints the whole stage a
// new colour, and faster than that it flashes (photosensitive viewers' guidance allows three a second).
TEST_F(ShowTest, AutomaticStepsComeASecondApartAtTheLeast) {
    auto w = twoOfEach();
    w->toggleAutoSteps();
    ASSERT_EQ(plays.size(), 1);
    QElapsedTimer since;
    since.start();
    Sound::reportEnded();  // a sound of a millisecond
    QCoreApplication::processEvents();
    EXPECT_EQ(plays.size(), 1);
    EXPECT_EVENTUALLY_EQ(plays.size(), 2, 5000);
    EXPECT_GE(since.elapsed(), 990);  // the clocks' rounding, no more
}

// A sound so short that its end is told before its play has answered is still this step's: the show goes on.
TEST_F(ShowTest, AnEndToldBeforeThePlayAnsweredIsNotLost) {
    ShowOptions options;
    options.autoDelayMs = AutoShow::kLongestDelayMs;  // a step that came after the wait would come too late
    auto w = twoOfEach(options);
    const Restore quick = StandIn::hearPlays([&](const QString& path, int flags) {
        plays << QStringLiteral("%1 %2").arg(path).arg(flags);
        Sound::reportEnded();
        return true;
    });
    w->toggleAutoSteps();
    EXPECT_EVENTUALLY_EQ(plays.size(), 3, 10000);
}

// A show that runs by itself or fills the screen holds the screen awake, and over a full screen a still
// pointer hides; pausing, leaving full screen and closing let both go.
TEST_F(ShowTest, AShowHoldsTheScreenAwake) {
    auto w = twoOfEach();
    EXPECT_FALSE(w->holdsScreenAwake());
    w->toggleAutoSteps();
    EXPECT_TRUE(w->holdsScreenAwake());
    EXPECT_FALSE(w->hidesStillPointer());
    w->toggleAutoSteps();
    EXPECT_FALSE(w->holdsScreenAwake());
    w->toggleFullScreen();
    EXPECT_EVENTUALLY(w->isFullScreen(), 5000);
    EXPECT_TRUE(w->holdsScreenAwake());
    EXPECT_TRUE(w->hidesStillPointer());
    w->toggleFullScreen();
    EXPECT_EVENTUALLY(!w->isFullScreen(), 5000);
    EXPECT_FALSE(w->holdsScreenAwake());
    EXPECT_FALSE(w->hidesStillPointer());
    w->toggleAutoSteps();
    w->close();
    EXPECT_FALSE(w->holdsScreenAwake());
}

// Every key of the table works, whatever has the focus, and none is Space or Enter, which stay a focused
// button's.
TEST_F(ShowTest, TheKeysOfTheTableAct) {
    auto w = twoOfEach();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (const PlayerKeys::Key& key : PlayerKeys::all()) {
        for (const QKeySequence& sequence : key.sequences) {
            if (sequence.isEmpty()) continue;
            EXPECT_NE(sequence[0].key(), Qt::Key_Space);
            EXPECT_NE(sequence[0].key(), Qt::Key_Return);
        }
    }
    w->btnLoop->setFocus();
    QTest::keyClick(w->btnLoop, Qt::Key_A);
    EXPECT_TRUE(w->autoSteps());
    QTest::keyClick(w->btnLoop, Qt::Key_Plus);
    EXPECT_EQ(w->autoDelayMs(), AutoShow::kDefaultDelayMs + 1000);
    QTest::keyClick(w->btnLoop, Qt::Key_Minus);
    QTest::keyClick(w->btnLoop, Qt::Key_Minus);
    EXPECT_EQ(w->autoDelayMs(), AutoShow::kDefaultDelayMs - 1000);
    QTest::keyClick(w->btnLoop, Qt::Key_A);
    EXPECT_FALSE(w->autoSteps());
    QTest::keyClick(w->pictDest, Qt::Key_F11);
    EXPECT_TRUE(w->isFullScreen());
    QTest::keyClick(w->pictDest, Qt::Key_F11);
    EXPECT_FALSE(w->isFullScreen());
    // Esc leaves full screen first, as in other viewers; the window stays.
    QTest::keyClick(w->pictDest, Qt::Key_F11);
    QTest::keyClick(w->pictDest, Qt::Key_Escape);
    EXPECT_FALSE(w->isFullScreen());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ends, 0);
}

// Full screen takes the whole screen, and the stage and buttons are laid out again from its size by the same
// formulas; back in the window, as before.
TEST_F(ShowTest, FullScreenLaysTheStageOutAgain) {
    auto w = twoOfEach();
    const QRect windowed = w->geometry();
    const QRect screen = w->screen()->geometry();
    w->toggleFullScreen();
    EXPECT_EVENTUALLY_EQ(w->geometry(), screen, 5000);
    EXPECT_EQ(w->pictDest->geometry(), QRect(QPoint(0, 0), screen.size()));
    // The button row's top stands two button heights above the bottom; each button a fifth of the width.
    const double H = Twips::height(w.get()), W = Twips::width(w.get());
    EXPECT_NEAR(Twips::top(w->btnLast) + 2 * Twips::height(w->btnLast), H, 3 * Twips::kPerPixel);
    EXPECT_NEAR(Twips::width(w->btnPlay), 0.2 * W, 2 * Twips::kPerPixel);
    w->toggleFullScreen();
    EXPECT_EVENTUALLY_EQ(w->geometry(), windowed, 5000);
    EXPECT_EQ(w->pictDest->size(), w->frameGeometry().size());  // the stage is laid out from the outer size
}

// A folder given plays what is under it, found as the first-run search finds it (hidden folders left out),
// with the sounds of c:\sounds.txt where it holds none; list files given are played as they are. Nothing is
// written.
TEST_F(ShowTest, AFolderOrListsGivenArePlayed) {
    for (const char* name :
         {"Trip/a.PNG", "Trip/.secret.png", "Trip/day 2/b.jpg", "Trip/.thumbs/c.png", "Trip/notes.txt",
          "Trip/day 2/wind.ogg", "Quiet/d.gif", "elsewhere/p.txt", "elsewhere/s.txt"}) {
        QDir().mkpath(QFileInfo(m_box.file(name)).path());
        writeFile(m_box.file(name), "x");
    }
    writeFile(m_box.file("sounds.txt"), "ding.wav@c:\\\r\n");
    writeFile(m_box.file("elsewhere/p.txt"), "e.bmp@c:\\x\r\n");
    const struct {
        PlaySource source;
        QStringList pictures, sounds;
    } cases[] = {
        {{PlaySource::Kind::Folders, {"c:\\Trip"}, {}, {}, {}},
         {"c:\\Trip\\a.PNG", "c:\\Trip\\day 2\\b.jpg", ""},
         {"c:\\Trip\\day 2\\wind.ogg", ""}},
        {{PlaySource::Kind::Folders, {"c:\\Quiet"}, {}, {}, {}},
         {"c:\\Quiet\\d.gif", ""},
         {"c:\\\\ding.wav", ""}},
        // Folders given twice over (one inside another) and a photo's folder: each picture once.
        {{PlaySource::Kind::Folders, {"c:\\Trip\\day 2", "c:\\Trip"}, {"c:\\Quiet\\d.gif"}, {}, {}},
         {"c:\\Quiet\\d.gif", "c:\\Trip\\a.PNG", "c:\\Trip\\day 2\\b.jpg", ""},
         {"c:\\Trip\\day 2\\wind.ogg", ""}},
        // A photo's own folder, not those below it; a photo a search passes over (hidden) is still shown.
        {{PlaySource::Kind::Folders, {}, {"c:\\Trip\\a.PNG", "c:\\Trip\\.secret.png"}, {}, {}},
         {"c:\\Trip\\.secret.png", "c:\\Trip\\a.PNG", ""},
         {"c:\\\\ding.wav", ""}},
        {{PlaySource::Kind::Lists, {}, {}, "c:\\elsewhere\\p.txt", {}},
         {"c:\\x\\e.bmp", ""},
         {"c:\\\\ding.wav", ""}},
        {{PlaySource::Kind::Lists, {}, {}, "c:\\elsewhere\\p.txt", "c:\\elsewhere\\p.txt"},
         {"c:\\x\\e.bmp", ""},
         {"c:\\x\\e.bmp", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (c.source.folders.join(' ') + c.source.photos.join(' ') + c.source.pictures).toStdString());
        ShowOptions options;
        options.source = c.source;
        auto w = startPlayer(options);
        QStringList pictures = strings(w->Pictures);
        std::sort(pictures.begin(), pictures.end() - 1);
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_EQ(strings(w->Sounds), c.sounds);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
    EXPECT_FALSE(QFile::exists(m_box.file("pictures.txt")));

    // A list given that is gone by the time it is read is told, and no search is offered for it.
    ShowOptions options;
    options.source = {PlaySource::Kind::Lists, {}, {}, "c:\\gone.txt", {}};
    auto w = startPlayer(options);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("53")) << messages[0].toStdString();
}

// A photo given opens the show of its folder on that photo; a folder given that holds no pictures, and a show
// left without sounds, are told, naming the folder and what was looked for, and the show goes on.
TEST_F(ShowTest, APhotoGivenComesFirstAndWhatFoldersLackIsTold) {
    for (const char* name : {"Trip/a.png", "Trip/b.png", "Trip/c.png", "Empty/notes.txt"}) {
        QDir().mkpath(QFileInfo(m_box.file(name)).path());
        writeFile(m_box.file(name), "x");
    }
    for (const QString photo : {"c:\\Trip\\b.png", "c:\\Trip\\c.png", "c:\\Trip\\a.png"}) {
        SCOPED_TRACE(photo.toStdString());
        messages.clear();
        ShowOptions options;
        options.source = {PlaySource::Kind::Folders, {"c:\\Empty"}, {photo}, {}, {}};
        auto w = startPlayer(options);
        EXPECT_EQ(w->Pictures.size(), 4);
        ASSERT_FALSE(w->PictureOrder.empty());
        EXPECT_EQ(w->Pictures.at(w->PictureOrder[0]), photo);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("No pictures in c:\\Empty (looked for "))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("*.png")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("No sounds in c:\\Empty, c:\\Trip (looked for "))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("*.wav")) << messages[0].toStdString();
        w->btnPlay->click();
        waitForStep(*w);
        EXPECT_EQ(w->PicturePos, 1);
    }
}

// The command line names what to play as a file manager or a shell passes it, and bad arguments are refused
// with a clear message and status 2.
TEST_F(ShowTest, TheCommandLineSaysWhatToPlayAndHow) {
    for (const char* name : {"Trip/a.png", "Trip/B.HEIC", "lists/p.txt", "lists/s.txt"}) {
        QDir().mkpath(QFileInfo(m_box.file(name)).path());
        writeFile(m_box.file(name), "x");
    }
    const QString box = m_box.path();
    const struct {
        std::vector<std::string> args;
        std::optional<int> status;
        PlaySource::Kind kind;
        QString first, second;
        std::string errHas;
    } cases[] = {
        {{}, std::nullopt, PlaySource::Kind::DriveLists, {}, {}, ""},
        {{(box + "/Trip/").toStdString()}, std::nullopt, PlaySource::Kind::Folders, "c:\\Trip", {}, ""},
        // A photo, as a file manager's "Open with" passes it: a show of its folder.
        {{(box + "/Trip/a.png").toStdString()},
         std::nullopt,
         PlaySource::Kind::Folders,
         {},
         "c:\\Trip\\a.png",
         ""},
        {{(box + "/Trip/B.HEIC").toStdString(), (box + "/lists").toStdString()},
         std::nullopt,
         PlaySource::Kind::Folders,
         "c:\\lists",
         "c:\\Trip\\B.HEIC",
         ""},
        {{(box + "/lists/p.txt").toStdString()},
         std::nullopt,
         PlaySource::Kind::Lists,
         "c:\\lists\\p.txt",
         {},
         ""},
        {{(box + "/lists/p.txt").toStdString(), (box + "/lists/s.txt").toStdString()},
         std::nullopt,
         PlaySource::Kind::Lists,
         "c:\\lists\\p.txt",
         "c:\\lists\\s.txt",
         ""},
        {{(box + "/missing").toStdString()}, 2, {}, {}, {}, "is not there"},
        {{(box + "/Trip").toStdString(), (box + "/lists/s.txt").toStdString()},
         2,
         {},
         {},
         {},
         "is neither a folder nor a picture"},
        {{(box + "/Trip/a.png").toStdString(), (box + "/lists/p.txt").toStdString()},
         2,
         {},
         {},
         {},
         "is neither a folder nor a picture"},
        {{(box + "/lists/p.txt").toStdString(), (box + "/lists/s.txt").toStdString(),
          (box + "/lists/p.txt").toStdString()},
         2,
         {},
         {},
         {},
         "at most two list files"},
        {{"/dev/null"}, 2, {}, {}, {}, "is neither a folder, a picture nor a list file"},
        {{"--auto=0.5"}, 2, {}, {}, {}, "--auto takes a number of seconds from 1 to 3600, not '0.5'"},
        {{"--auto=x"}, 2, {}, {}, {}, "not 'x'"},
        // The ends of the range are in it.
        {{"--auto=1"}, std::nullopt, PlaySource::Kind::DriveLists, {}, {}, ""},
        {{"--auto=3600"}, std::nullopt, PlaySource::Kind::DriveLists, {}, {}, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"quorvel"};
        for (const auto& arg : c.args) argv.push_back(arg.c_str());
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        ShowOptions options;
        std::ostringstream out, err;
        EXPECT_EQ(PlayerCommandLine::read(int(argv.size()), argv.data(), &options, out, err), c.status);
        if (c.status) {
            EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
            continue;
        }
        EXPECT_EQ(options.source.kind, c.kind);
        if (c.kind == PlaySource::Kind::Folders) {
            EXPECT_EQ(options.source.folders.join(' '), c.first);
            EXPECT_EQ(options.source.photos.join(' '), c.second);
            continue;
        }
        EXPECT_EQ(options.source.pictures, c.first);
        EXPECT_EQ(options.source.sounds, c.second);
    }
    ShowOptions options;
    std::ostringstream out, err;
    const char* argv[] = {"quorvel", "--auto=2.5", "--fullscreen"};
    ASSERT_EQ(PlayerCommandLine::read(3, argv, &options, out, err), std::nullopt);
    EXPECT_TRUE(options.autoSteps);
    EXPECT_EQ(options.autoDelayMs, 2500);
    EXPECT_TRUE(options.fullScreen);
}

// The keys are said once, in the table: the README's rows and the manual page's entries must say the same,
// so a key added or changed in one place and not the others fails here.
TEST(PlayerKeysDocumented, TheReadmeAndTheManualPageListEveryKey) {
    const QString source = QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/..";
    const QString readme = QString::fromUtf8(readFile(source + "/README.md"));
    const QString manual = QString::fromUtf8(readFile(source + "/packaging/man/quorvel.1.in"));
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    const auto roff = [](QString text) { return text.replace('\\', "\\e").replace('-', "\\-"); };
    int readmeRows = 0;
    for (const QString& line : readme.split('\n')) readmeRows += line.startsWith("| player, ");
    for (const PlayerKeys::Key& key : PlayerKeys::all()) {
        SCOPED_TRACE(key.keys);
        const QString keys = QString::fromUtf8(key.keys), does = QString::fromUtf8(key.does);
        const QString where = QString::fromUtf8(key.where);
        const QString manDoes = where == "anywhere" ? does : "on the " + where + ": " + does;
        EXPECT_TRUE(readme.contains("| player, " + where + " | " + keys + " | " +
                                    QString(does).replace('|', "\\|") + " |"));
        EXPECT_TRUE(manual.contains(".B \"" + roff(keys) + "\"\n" + roff(manDoes) + "\n"));
    }
    EXPECT_EQ(readmeRows, qsizetype(PlayerKeys::all().size()));
    EXPECT_NE(PlayerKeys::helpText().find("Ctrl+Q"), std::string::npos);
}
