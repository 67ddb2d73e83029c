#include <gtest/gtest.h>

#include "common/folderwalk.h"
#include "deepchain.h"
#include "listitems.h"
#include "platform/app/boxwalkhost.h"
#include "platform/controls/dirbox.h"
#include "platform/controls/filebox.h"
#include "platform/controls/listbox.h"

// Past PATH_MAX bytes (600 levels of 10-character names is over 6,600 bytes) a search still finds what
// lies at the bottom, names it by its full drive path, and climbs back out to where it started.
TEST_F(DeepChainTest, ASearchReachesTheBottomOfAChainLongerThanAPath) {
    const QString name = "tenletters";
    const int levels = 600;
    Chain chain(m_box.path(), name.toUtf8(), levels, {"bottom.wav", "bottom.txt"});
    ASSERT_EQ(chain.levels(), levels);
    DirBox dir;
    FileBox file;
    ListBox list;
    BoxWalkHost host(dir, file, list, [] { return true; });
    QObject::connect(&file, &FileBox::pathChanged, [&] { AddFolderFiles(host); });
    file.setPattern("*.wav");
    ASSERT_TRUE(dir.setPath("c:\\"));
    WalkFolders(host);
    EXPECT_EQ(itemsOf(&list), QStringList{"bottom.wav@" + chainPath(name, levels)});
    EXPECT_EQ(file.path(), chainPath(name, levels));
    EXPECT_EQ(dir.path(), "c:\\");

    // Straight to the bottom by its path, and one up from there.
    ASSERT_TRUE(dir.setPath(chainPath(name, levels)));
    EXPECT_EQ(dir.count(), 0);
    ASSERT_TRUE(dir.setPath(dir.path() + "\\.."));
    EXPECT_EQ(dir.path(), chainPath(name, levels - 1));
    EXPECT_EQ(dir.item(0), chainPath(name, levels));
}
