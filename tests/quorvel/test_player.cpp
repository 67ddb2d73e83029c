/*
 * Tests the player window's start state, its font choice, its layout at several window sizes, and
 * closing. Each fixture test writes the two lists, starts the player and then checks widgets plus
 * what PlayerFixture recorded: messages shown, sounds played and program ends. Geometry is
 * compared in twips through the Twips helpers, within a slack for pixel rounding.
 */
#include <gtest/gtest.h>

#include <QScreen>

#include "platform/controls/twips.h"
#include "playerfixture.h"

using Twips::height;
using Twips::left;
using Twips::top;
using Twips::width;

namespace {

// Pairs gtest with PlayerFixture so test bodies can use writeLists, startPlayer and the recorded
// messages, plays and ends.
class PlayerTest : public ::testing::Test, public PlayerFixture {};

// Two pixels, counted in twips: the tolerance for geometry that is set in pixels and read back as
// twips.
constexpr double kSlack = 2 * Twips::kPerPixel;

}  // namespace

TEST_F(PlayerTest, StartsMaximizedGreenWithItsControls) {
    writeLists("a.bmp@c:\\pics\r\n", "ding.wav@c:\\\r\n");
    auto w = startPlayer();
    EXPECT_EQ(w->windowTitle(), "Quorvel - 1.0.6");
    EXPECT_EQ(App::title(), "QUORVEL");
    EXPECT_EQ(w->frameGeometry(), w->screen()->availableGeometry());  // as maximized
    EXPECT_EQ(w->minimumSize(), w->maximumSize());                    // fixed border
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(plays.isEmpty());  // nothing shown or played at start

    EXPECT_EQ(w->pictDest->backColor(), 0x0000FF00u);
    EXPECT_FALSE(w->pictDest->autoRedraw());
    EXPECT_EQ(w->pictDest->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(w->pic->parentWidget(), w->pictDest);
    EXPECT_EQ(w->pic->geometry(), QRect(8, 8, 33, 33));  // 120, 120, 495 x 495 twips
    EXPECT_TRUE(w->pic->picture().isNull());
    EXPECT_TRUE(w->pic->autoRedraw());
    EXPECT_FALSE(w->lbl->isVisible());
    EXPECT_EQ(w->lbl->caption(), "no sound loaded");

    EXPECT_EQ(w->btnLast->caption(), "Last Sound  <<<");
    EXPECT_EQ(w->btnLoop->caption(), "Loop Sound");
    EXPECT_EQ(w->btnPlay->caption(), "Play Next   >>>");
    EXPECT_FALSE(w->btnLast->flatLook());
    EXPECT_TRUE(w->btnLoop->flatLook());
    EXPECT_TRUE(w->btnPlay->flatLook());
    for (Button* b : {w->btnLast, w->btnLoop, w->btnPlay}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_TRUE(b->font().bold());
    }
    // Tab order: the stage, the picture, then Play, Loop, Last.
    const QList<QWidget*> expected = {w->pictDest, w->pic, w->btnPlay, w->btnLoop, w->btnLast};
    // Walks the focus chain from the stage and records each expected widget the first time it is
    // met, skipping any others. The cap of 50 steps ends the walk if the chain loops before all
    // five are found.
    QList<QWidget*> met;
    QWidget* at = w->pictDest;
    for (int step = 0; step < 50 && met.size() < expected.size(); ++step, at = at->nextInFocusChain()) {
        if (expected.contains(at) && !met.contains(at)) met << at;
    }
    EXPECT_EQ(met, expected);
}

TEST(PlayerLayout, FontSizeFromTheWidth) {
    const struct {
        qint64 a;
        int size;
    } cases[] = {{9700, 10}, {9701, 12}, {12000, 12}, {15999, 12}, {16000, 10}, {40000, 10}, {0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(frmQuorvel::fontSizeFor(c.a), c.size);
    }
}

// Sizes on both sides of the font bounds and wider than 32,767 twips (2,560 pixels), which the old 16-bit
// arithmetic could not hold.
TEST_F(PlayerTest, LaysOutTheStageAndButtonRow) {
    writeLists("", "");
    auto w = startPlayer();
    for (const QSize size : {QSize(640, 480), QSize(1024, 768), QSize(1920, 1080), QSize(2560, 1440)}) {
        SCOPED_TRACE(size.width());
        w->setFixedSize(size);
        // Only setting the size is not enough; looks() recomputes the layout for the new size
        // before anything is measured.
        w->looks();
        const double W = width(w.get()), H = height(w.get());
        EXPECT_EQ(w->lbl->font().pointSizeF(), frmQuorvel::fontSizeFor(qint64(W)));
        // c is the label's height rounded to whole twips. The button row is derived from it: 2c
        // tall and 4c above the bottom.
        const double c = double(std::llround(height(w->lbl)));
        EXPECT_NEAR(width(w->pictDest), W, kSlack);
        EXPECT_NEAR(height(w->pictDest), H, kSlack);
        EXPECT_NEAR(width(w->btnLast), 0.2 * W, kSlack);
        EXPECT_NEAR(height(w->btnLast), 2 * c, kSlack);
        EXPECT_NEAR(left(w->btnLast), 0.2 * W, kSlack);
        EXPECT_NEAR(top(w->btnLast), H - 4 * c, 2 * kSlack);  // 4c above the bottom edge
        // Each button starts 1.1 widths right of the one before it. For example, with W = 10000:
        // Last is at 2000, Loop at 4200 and Play at 6400.
        EXPECT_NEAR(left(w->btnLoop), left(w->btnLast) + 1.1 * width(w->btnLast), kSlack);
        EXPECT_NEAR(left(w->btnPlay), left(w->btnLoop) + 1.1 * width(w->btnLoop), kSlack);
        for (Button* b : {w->btnLoop, w->btnPlay}) {
            EXPECT_EQ(b->geometry().top(), w->btnLast->geometry().top());
            EXPECT_EQ(b->size(), w->btnLast->size());
            EXPECT_EQ(b->font().pointSizeF(), w->lbl->font().pointSizeF());
        }
        EXPECT_EQ(w->pic->geometry().topLeft(), QPoint(8, 8));  // not moved
    }
}

TEST_F(PlayerTest, ClosingPlaysTheFarewellAndEnds) {
    writeLists("", "");
    auto w = startPlayer();
    w->close();
    // The farewell sound is played even with empty lists, and the fixture counts one program end.
    EXPECT_EQ(plays, QStringList{"C:\\goodbye.wav 3"});
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(w->isVisible());
}
