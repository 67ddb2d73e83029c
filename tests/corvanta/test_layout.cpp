#include <gtest/gtest.h>

#include <QFile>
#include <QScreen>
#include <QTest>

#include "corvanta/frmcorvanta.h"
#include "eventually.h"
#include "platform/app/app.h"
#include "platform/controls/twips.h"
#include "standins.h"
#include "testutils.h"

using Twips::height;
using Twips::left;
using Twips::top;
using Twips::width;

namespace {

// Places are whole pixels, 15 twips each; a formula that reads several rounded places may be off by a few.
constexpr double kSlack = 2 * Twips::kPerPixel;

class LayoutTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override { m_window = std::make_unique<frmCorvanta>(); }
    void TearDown() override { m_window.reset(); }
    SandBox m_box;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
    Restore m_ending = StandIn::countEnds([] {});
    std::unique_ptr<frmCorvanta> m_window;
};

}  // namespace

TEST_P(LayoutTest, PlacesControlsByTheFormulas) {
    frmCorvanta& w = *m_window;
    w.resize(GetParam());
    w.show();
    w.looks();
    const double W = width(&w), H = height(&w);
    const double u = height(w.lblList1), v = height(w.lbl1);
    ASSERT_GT(u, 0);

    EXPECT_NEAR(height(w.btnClear1), 1.5 * u, kSlack);
    EXPECT_NEAR(width(w.btnClear1), 4 * u, kSlack);
    EXPECT_EQ(top(w.btnClear2), 0);
    EXPECT_EQ(top(w.lblList1), 0);

    // Two equal lists, 0.35W wide, one u apart.
    EXPECT_NEAR(left(w.List1), u, kSlack);
    EXPECT_NEAR(top(w.List1), 1.5 * u, kSlack);
    EXPECT_NEAR(width(w.List1), 0.35 * W, kSlack);
    EXPECT_NEAR(height(w.List1), 0.78 * H, kSlack);
    EXPECT_EQ(width(w.List2), width(w.List1));
    EXPECT_NEAR(left(w.List2), left(w.List1) + width(w.List1) + u, kSlack);

    // The browser column: the directory box a quarter of the height, the file box down to 0.5u below the
    // lists.
    EXPECT_NEAR(left(w.Text1), left(w.List2) + width(w.List2) + 0.5 * u, kSlack);
    EXPECT_NEAR(width(w.Text1), 0.25 * W, kSlack);
    EXPECT_NEAR(height(w.Text1), u, kSlack);
    EXPECT_NEAR(top(w.Drive1), top(w.Text1) + height(w.Text1) + 0.5 * u, kSlack);
    EXPECT_NEAR(height(w.Dir1), 0.25 * H, kSlack);
    EXPECT_NEAR(top(w.File1) + height(w.File1), top(w.List1) + height(w.List1) + 0.5 * u, kSlack);
    EXPECT_NEAR(top(w.lbl1), top(w.File1) + height(w.File1) + 0.5 * u, kSlack);
    EXPECT_NEAR(left(w.lbl1) + width(w.lbl1) / 2, left(w.File1) + width(w.File1) / 2, kSlack);
    EXPECT_NEAR(top(w.btnSearch), top(w.lbl1) + height(w.lbl1) + 0.5 * u, kSlack);

    // Move buttons 8u wide; each pair with its gap of u (17u) centred under its list.
    EXPECT_NEAR(width(w.btnMove), 8 * u, 2 * kSlack);
    EXPECT_NEAR(left(w.btnMove) + (17 * u) / 2, left(w.List1) + width(w.List1) / 2, 2 * kSlack);
    EXPECT_NEAR(left(w.btnRemove) + (17 * u) / 2, left(w.List2) + width(w.List2) / 2, 2 * kSlack);
    EXPECT_NEAR(left(w.btnMoveAll), left(w.btnMove) + width(w.btnMove) + u, kSlack);
    EXPECT_NEAR(left(w.btnRemoveall), left(w.btnRemove) + width(w.btnRemove) + u, kSlack);
    EXPECT_NEAR(top(w.btnMove), top(w.List1) + height(w.List1) + u, kSlack);
    // Save button and check box share the row below.
    EXPECT_NEAR(top(w.btnSave), top(w.btnMove) + height(w.btnMove) + u, kSlack);
    EXPECT_EQ(top(w.chkSounds), top(w.btnSave));
    EXPECT_NEAR(left(w.btnSave) + width(w.btnSave) / 2, left(w.List2) + width(w.List2) / 2, kSlack);
    EXPECT_EQ(left(w.chkSounds), left(w.List1));

    // Until the first count the labels keep their design places; then each centres with its button.
    EXPECT_EQ(left(w.lblList1), 960);
    EXPECT_EQ(left(w.btnClear1), 1200);
    EXPECT_EQ(left(w.lblList2), 5040);
    EXPECT_EQ(left(w.btnClear2), 5280);
    w.Timer1_Timer();
    for (auto [label, list, clear] :
         {std::tuple{w.lblList1, w.List1, w.btnClear1}, {w.lblList2, w.List2, w.btnClear2}}) {
        const double pair = width(label) + width(clear) + 2 * v;
        EXPECT_NEAR(left(label), left(list) + (width(list) - pair) / 2, kSlack);
        EXPECT_NEAR(left(clear), left(label) + width(label) + 2 * v, kSlack);
    }
}

INSTANTIATE_TEST_SUITE_P(TwoSizes, LayoutTest, ::testing::Values(QSize(1280, 800), QSize(800, 600)));

// The window opens maximized and the user cannot resize it; it still lays out for the size it has.
TEST_F(LayoutTest, OpensMaximizedWithAFixedBorder) {
    frmCorvanta& w = *m_window;
    w.start();
    EXPECT_EVENTUALLY(w.minimumSize() == w.maximumSize(), 2000);
    EXPECT_EQ(w.frameGeometry(), w.screen()->availableGeometry());
    EXPECT_EQ(w.size(), w.minimumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_NEAR(width(w.List1), 0.35 * width(&w), kSlack);
}
