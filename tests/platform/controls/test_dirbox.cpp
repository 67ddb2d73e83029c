#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTest>

#include "deepchain.h"
#include "eventually.h"
#include "platform/controls/dirbox.h"
#include "testutils.h"

// Rows deeper than the bound are drawn at its indent, below it each level one step further in; the rows'
// texts are the names alone (no padding for a screen reader to read, and type-ahead finds them); the paths
// and the open folder stay what they were.
TEST_F(DeepChainTest, RowsDeeperThanTheBoundKeepItsIndent) {
    const int levels = DirBox::kMaxIndentLevels + 5;
    Chain chain(m_box.path(), "f", levels, {"bottom.txt"});
    ASSERT_EQ(chain.levels(), levels);
    DirBox box;
    box.resize(300, 400);
    box.show();
    // Down one level at a time, as a walk or a user goes, then one up: the rows follow each move.
    ASSERT_TRUE(box.setPath("c:\\"));
    for (int i = 0; i < levels; ++i) ASSERT_TRUE(box.setPath(box.path() + "\\f")) << i;
    ASSERT_TRUE(box.setPath(box.path() + "\\.."));
    const int open = levels - 1;  // rows 0 (c:\) to `open` are the chain; the open folder has one subfolder
    EXPECT_EVENTUALLY_EQ(box.model()->rowCount(), open + 2, 2000);
    const QAbstractItemModel& rows = *box.model();
    auto text = [&](int row) { return rows.index(row, 0).data().toString(); };
    auto path = [&](int row) { return rows.index(row, 0).data(Qt::ToolTipRole).toString(); };
    for (int row = 0; row <= open + 1; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows.index(row, 0).data(DirBox::kDepthRole).toInt(),
                  std::min(row, DirBox::kMaxIndentLevels));
        EXPECT_EQ(text(row), row == 0 ? "c:\\" : "f");
        EXPECT_EQ(rows.index(row, 0).data(Qt::AccessibleTextRole).toString(), text(row));
        EXPECT_EQ(path(row), row == 0 ? "c:\\" : chainPath("f", row));
    }
    EXPECT_EQ(box.currentIndex().row(), open);
    EXPECT_EQ(box.path(), chainPath("f", open));
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.item(0), chainPath("f", levels));
}

// Coming back up, a listing confirmed moments ago is taken as it is; one older than that is checked, and a
// folder that changed meanwhile shows its new subfolders.
TEST_F(DeepChainTest, ComingBackUpRereadsAParentThatChanged) {
    ASSERT_TRUE(QDir(m_box.path()).mkpath("a/b"));
    DirBox box;
    ASSERT_TRUE(box.setPath("c:\\a"));
    ASSERT_TRUE(box.setPath("c:\\a\\b"));
    ASSERT_TRUE(QDir(m_box.path()).mkpath("a/new"));
    QTest::qWait(400);
    ASSERT_TRUE(box.setPath("c:\\a"));
    QStringList rows;
    for (int i = 0; i < box.count(); ++i) rows << box.item(i);
    EXPECT_EQ(rows, (QStringList{"c:\\a\\b", "c:\\a\\new"}));
}

// Typing a folder's name goes to it, as in any list: the rows hold the names alone.
TEST(DirBox, TypingANameGoesToIt) {
    SandBox box({"alpha/", "usr/", "var/"});
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    DirBox dirs;
    dirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirs));
    ASSERT_TRUE(dirs.setPath("c:\\"));
    EXPECT_EVENTUALLY_EQ(dirs.model()->rowCount(), 4, 2000);
    dirs.setFocus();
    QTest::keyClicks(&dirs, "usr");
    EXPECT_EQ(dirs.currentIndex().data().toString(), "usr");
    EXPECT_EQ(dirs.currentIndex().data(DirBox::kDepthRole).toInt(), 1);
}

// Every row has its folder icon, sharp at twice the scale too, and drawing them opened none of Qt's image
// plugins (which reading the icons with the format left to detect does, all ten of them, at every start).
TEST(DirBox, FolderIconsAreReadWithoutOpeningImagePlugins) {
    auto imagePluginsOpen = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    };
    if (imagePluginsOpen()) GTEST_SKIP() << "an earlier test in this process opened Qt's image plugins";
    SandBox box({"alpha/", "beta/"});
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    DirBox dirs;
    dirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirs));
    ASSERT_TRUE(dirs.setPath("c:\\"));
    EXPECT_EVENTUALLY_EQ(dirs.model()->rowCount(), 3, 2000);
    dirs.grab();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QIcon icon = dirs.model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(32, 32));
    }
    EXPECT_FALSE(imagePluginsOpen());
}
