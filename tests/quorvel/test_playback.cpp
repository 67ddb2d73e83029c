#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "eventually.h"
#include "playerfixture.h"

namespace {

class PlaybackTest : public ::testing::Test, public PlayerFixture {
protected:
    // Two pictures and two sounds, in file order, walked in file order: positions are then slots.
    std::unique_ptr<frmQuorvel> twoOfEach() {
        writeLists("p0.bmp@c:\\\r\np1.bmp@c:\\\r\n", "s0.wav@c:\\\r\ns1.wav@c:\\\r\n");
        auto w = startPlayer();
        w->PictureOrder = {0, 1, 2};
        w->SoundOrder = {0, 1, 2};
        return w;
    }
    // The picture a step took, as a screen reader is told after it ("Picture c:\x.bmp could not be shown,
    // sound ..."): these pictures are not there to be shown.
    static QString pictureShown(const frmQuorvel& w) {
        const QWidget* focus = w.focusWidget();
        const QString told = (focus ? focus : w.pictDest)->accessibleDescription();
        const qsizetype end = told.indexOf(QStringLiteral(" could not be shown"));
        return told.startsWith(QStringLiteral("Picture ")) && end > 0 ? told.mid(8, end - 8) : QString();
    }
};

}  // namespace

TEST_F(PlaybackTest, ButtonsStepThroughTheOrders) {
    auto w = twoOfEach();
    const struct {
        const char* action;
        const char* picture;  // nullptr: the empty slot, shown as a random entry
        qsizetype pos;        // both positions afterwards
    } steps[] = {
        {"next", "c:\\\\p0.bmp", 1},    {"last", "c:\\\\p0.bmp", 1}, {"next", "c:\\\\p1.bmp", 2},
        {"picture", "c:\\\\p1.bmp", 2}, {"next", nullptr, 3},        {"next", "c:\\\\p0.bmp", 1},
        {"last", "c:\\\\p0.bmp", 1},    {"last", "c:\\\\p0.bmp", 1},  // clamped at 0
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        const QString action = s.action;
        if (action == "next") w->btnPlay->click();
        if (action == "last") w->btnLast->click();
        if (action == "picture") QTest::mouseClick(w->pic, Qt::LeftButton);
        if (s.picture) {
            EXPECT_EQ(pictureShown(*w), QString(s.picture));
        } else {
            EXPECT_TRUE(pictureShown(*w) == "c:\\\\p0.bmp" || pictureShown(*w) == "c:\\\\p1.bmp");
        }
        EXPECT_EQ(w->PicturePos, s.pos);
        EXPECT_EQ(w->SoundPos, s.pos);
    }
}

TEST_F(PlaybackTest, AClickOnTheStageRightAfterStartShowsTheFirstStep) {
    auto w = twoOfEach();
    QTest::mouseClick(w->pictDest, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(pictureShown(*w), "c:\\\\p0.bmp");
    EXPECT_EQ(plays, QStringList{"c:\\\\s0.wav 3"});
    EXPECT_EQ(w->PicturePos, 1);
    EXPECT_EQ(w->SoundPos, 1);
    // The caption names the sound after ten spaces; the tooltip the picture.
    EXPECT_EQ(w->windowTitle(), "Quorvel - 1.0.6" + QString(10, ' ') + "Sound is  c:\\\\s0.wav");
    EXPECT_EQ(w->pic->toolTip(), "");  // p0.bmp is not there: no picture is named as shown
    // A click on the picture, which lies on the stage, is one step, and so is a double-click's second press.
    QTest::mouseClick(w->pic, Qt::LeftButton);
    EXPECT_EQ(plays.size(), 2);
    // A double-click arrives as a press, then a double-click in place of the second press.
    QTest::mouseClick(w->pic, Qt::LeftButton);
    QTest::mouseDClick(w->pic, Qt::LeftButton);
    EXPECT_EQ(plays.size(), 3);
}

// What waits for the window to settle (the window's icon) comes once the first step is painted, once only,
// and a while after the stage shows when no step comes.
TEST_F(PlaybackTest, WhatWaitsForTheFirstStepComesAfterItOrAWhileAfterTheStage) {
    for (const bool step : {true, false}) {
        SCOPED_TRACE(step ? "a step" : "no step");
        writeLists("p0.bmp@c:\\\r\n", "s0.wav@c:\\\r\n");
        auto w = std::make_unique<frmQuorvel>();
        int calls = 0;
        w->whenSettled([&] { ++calls; });  // before the start, as the program asks
        w->start();
        waitForLists(*w);
        QTest::qWait(50);
        EXPECT_EQ(calls, 0);
        if (step) {
            w->btnPlay->click();
            waitForStep(*w);
            EXPECT_EVENTUALLY_EQ(calls, 1, 500);  // well before the wait after the stage ends
        }
        EXPECT_EVENTUALLY_EQ(calls, 1, 2 * frmQuorvel::kSettleMs);
        QTest::qWait(frmQuorvel::kSettleMs + 100);
        EXPECT_EQ(calls, 1);
    }
}

// Space and Enter on the focused stage or picture repeat the step, as a click there does.
TEST_F(PlaybackTest, SpaceAndEnterOnTheStageOrPictureRepeatTheStep) {
    auto w = twoOfEach();
    w->btnPlay->click();
    for (const auto& [box, key] : {std::pair{w->pictDest, Qt::Key_Space}, std::pair{w->pic, Qt::Key_Return},
                                   std::pair{w->pictDest, Qt::Key_Enter}}) {
        SCOPED_TRACE(key);
        const qsizetype before = plays.size();
        QTest::keyClick(box, key);
        EXPECT_EQ(plays.size(), before + 1);
        EXPECT_EQ(plays.last(), "c:\\\\s0.wav 3");  // the same step again
        EXPECT_EQ(w->PicturePos, 1);
    }
}

TEST_F(PlaybackTest, LoopRepeatsTheSoundUntilStopped) {
    auto w = twoOfEach();
    w->btnPlay->click();
    w->btnLoop->click();
    EXPECT_EQ(w->btnLoop->caption(), "Stop Loop");
    EXPECT_TRUE(w->LoopOn);
    w->btnPlay->click();
    w->btnLoop->click();
    EXPECT_EQ(w->btnLoop->caption(), "Loop Sound");
    EXPECT_FALSE(w->LoopOn);
    EXPECT_EQ(plays, (QStringList{"c:\\\\s0.wav 3", "c:\\\\s0.wav 9", "c:\\\\s1.wav 9", "c:\\\\s1.wav 3"}));
}

// A list with no entry must not make a step draw random slots for ever: no new picture, no sound.
TEST_F(PlaybackTest, EmptyListsStepWithoutHanging) {
    writeLists("", "");
    auto w = startPlayer();
    w->btnPlay->click();
    emit w->pic->click();
    EXPECT_TRUE(plays.isEmpty());
    EXPECT_EQ(w->pic->toolTip(), "Picture is  ");
    EXPECT_TRUE(w->windowTitle().endsWith("Sound is  "));
    // Before any list loaded (the orders not drawn) a step is as harmless.
    frmQuorvel bare;
    bare.playit();
    EXPECT_TRUE(plays.isEmpty());
}

TEST_F(PlaybackTest, ListsLongerThan32768EntriesPlayEveryEntry) {
    QByteArray lines;
    for (int i = 0; i < 40000; ++i) lines += "p" + QByteArray::number(i) + ".bmp@c:\\\r\n";
    writeLists(lines, lines);
    auto w = startPlayer();
    for (qsizetype i = 0; i < qsizetype(w->PictureOrder.size()); ++i) w->PictureOrder[size_t(i)] = i;
    w->PicturePos = 35000;
    w->btnPlay->click();
    EXPECT_EQ(pictureShown(*w), "c:\\\\p35000.bmp");
    EXPECT_EQ(w->PicturePos, 35001);
}

// Clicks that arrive during a step's yield run nested steps; the positions stay within their orders.
TEST_F(PlaybackTest, NestedStepsKeepThePositionsInTheirOrders) {
    auto w = twoOfEach();
    int nested = 0;
    std::function<void()> clickAgain = [&] {
        if (++nested > 5) return;
        App::resetYieldStats();
        QTimer::singleShot(0, w.get(), clickAgain);
        w->btnPlay->click();
    };
    App::resetYieldStats();
    QTimer::singleShot(0, w.get(), clickAgain);
    w->btnPlay->click();
    EXPECT_GT(nested, 1);
    EXPECT_LE(w->PicturePos, qsizetype(w->PictureOrder.size()));
    EXPECT_LE(w->SoundPos, qsizetype(w->SoundOrder.size()));
    EXPECT_GE(w->PicturePos, 0);
}

// The picture is drawn onto the stage with white keyed out; pic covers most of it, and the band it leaves
// along the stage's top and left edges shows the drawing until the stage repaints.
TEST_F(PlaybackTest, DrawsThePictureKeyedOntoAFreshColour) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixelColor(1, 0, Qt::white);
    ASSERT_TRUE(picture.save(m_box.file("red.bmp"), "BMP"));
    writeLists("red.bmp@c:\\\r\n", "");
    auto w = startPlayer();
    w->PictureOrder = {0, 0};
    QSet<quint32> colours;
    for (int i = 0; i < 4; ++i) {
        w->btnPlay->click();
        waitForStep(*w);
        const quint32 stage = w->pictDest->backColor();
        EXPECT_LE(stage, 0xFFFFFFu);
        colours << stage;
        const QColor stageColour(stage & 0xFF, (stage >> 8) & 0xFF, stage >> 16);
        const QImage shown = w->pictDest->image();
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(shown.pixelColor(1, 0), stageColour);  // white keyed out
        QCoreApplication::processEvents();               // the drawing reaches the screen
        w->pictDest->refresh();
        EXPECT_EQ(w->pictDest->image().pixelColor(0, 0), stageColour);  // lost on the next repaint
    }
    EXPECT_GT(colours.size(), 1);
    EXPECT_EQ(w->pic->size(), QSize(16, 16));
}

// A photo larger than the stage is shown whole: right of the picture box's place and above the buttons.
TEST_F(PlaybackTest, APhotoIsShownWholeAboveTheButtons) {
    ASSERT_NO_FATAL_FAILURE(writePicture("photo.png", {6000, 2000}, "PNG"));
    writeLists("photo.png@c:\\\r\n", "");
    auto w = startPlayer();
    w->btnPlay->click();
    waitForStep(*w);
    const QSize shown = w->pic->size();
    EXPECT_LE(w->pic->x() + shown.width(), w->pictDest->width());
    EXPECT_LE(w->pic->y() + shown.height(), w->btnLast->y());
    // Proportions kept, and the width that bounds it is filled.
    EXPECT_EQ(shown.width(), w->pictDest->width() - w->pic->x());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 3.0, 0.02);
    EXPECT_EQ(w->pictDest->image().pixelColor(0, 0), QColor(Qt::red));
}

// Steps taken while a picture is read are not queued: the latest takes the place of one still waiting (its
// sound never plays), the one being read shows first, and closing drops whatever is still to show.
TEST_F(PlaybackTest, ALaterStepOrTheCloseTakesThePlaceOfAStepStillReading) {
    writeFile(m_box.file("zeros.jpg"), "\xFF\xD8\xFF\xE0");
    ASSERT_EQ(truncate(QFile::encodeName(m_box.file("zeros.jpg")).constData(), qint64(8) << 30), 0);
    ASSERT_NO_FATAL_FAILURE(writePicture("red.bmp", {16, 16}, "BMP"));
    writeLists("zeros.jpg@c:\\\r\nred.bmp@c:\\\r\n", "s0.wav@c:\\\r\ns1.wav@c:\\\r\n");
    auto w = startPlayer();
    w->PictureOrder = {0, 1, 0};
    w->SoundOrder = {0, 1, 0};

    w->btnPlay->click();
    EXPECT_TRUE(w->stepPending());
    w->btnPlay->click();  // waits, and is replaced by
    w->btnPlay->click();
    waitForStep(*w);
    // The one being read when a later step comes shows first when nearly read, and the one waiting behind it
    // gives way to the next: never all three. Which one was being read when the third came is the decoder
    // thread's pace: the first (the second then never shows), or the second, when the first had been stopped
    // already (a read that ran long) or had failed.
    const QString first = "c:\\\\s0.wav 3", second = "c:\\\\s1.wav 3", third = "c:\\\\s0.wav 3";
    EXPECT_TRUE(plays == QStringList{third} || plays == (QStringList{first, third}) ||
                plays == (QStringList{second, third}))
        << plays.join(", ").toStdString();
    plays.clear();
    w->PictureOrder = {0, 1, 0};
    w->SoundOrder = {0, 1, 0};
    w->PicturePos = w->SoundPos = 1;
    w->btnPlay->click();
    waitForStep(*w);
    EXPECT_EQ(plays, QStringList{"c:\\\\s1.wav 3"});
    EXPECT_EQ(w->pic->toolTip(), "Picture is  c:\\\\red.bmp");
    EXPECT_EQ(w->pic->picture().pixelColor(0, 0), QColor(Qt::red));

    w->btnPlay->click();
    EXPECT_TRUE(w->stepPending());
    w->close();
    EXPECT_FALSE(w->isVisible());
    QTest::qWait(200);
    EXPECT_EQ(plays, (QStringList{"c:\\\\s1.wav 3", "C:\\goodbye.wav 3"}));
    EXPECT_EQ(ends, 1);
}
