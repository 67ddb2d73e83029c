#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTest>

#include "common/folderwalk.h"
#include "listitems.h"
#include "platform/app/boxwalkhost.h"
#include "platform/controls/dirbox.h"
#include "platform/controls/filebox.h"
#include "platform/controls/listbox.h"
#include "testutils.h"

namespace {

// A chain of folders all called name below top, made and removed a level at a time relative to the one
// above, since past PATH_MAX no whole path reaches the bottom. files are made in the bottom folder.
class Chain {
public:
    Chain(const QString& top, const QByteArray& name, int levels, const QStringList& files)
        : m_top(QFile::encodeName(top)), m_name(name) {
        int at = open(m_top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && at >= 0; ++i) {
            if (mkdirat(at, name.constData(), 0700) != 0) break;
            const int next = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
            ++m_levels;
        }
        for (const QString& file : files)
            close(openat(at, QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        if (at >= 0) close(at);
    }
    ~Chain() {
        // Down to the bottom, then up through "..", emptying each folder and removing the one below.
        int at = open(m_top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < m_levels && at >= 0; ++i) {
            const int next = openat(at, m_name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
        }
        for (const char* file : {"bottom.wav", "bottom.txt"}) unlinkat(at, file, 0);
        for (int i = 0; i < m_levels && at >= 0; ++i) {
            const int up = openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = up;
            unlinkat(at, m_name.constData(), AT_REMOVEDIR);
        }
        if (at >= 0) close(at);
    }
    int levels() const { return m_levels; }

private:
    QByteArray m_top;
    QByteArray m_name;
    int m_levels = 0;
};

QString chainPath(const QString& name, int levels) {
    QStringList parts;
    for (int i = 0; i < levels; ++i) parts << name;
    return "c:\\" + parts.join(u'\\');
}

// The leading blanks of a row: its indent.
qsizetype indentOf(const QString& text) {
    qsizetype n = 0;
    while (n < text.size() && text[n] == u' ') ++n;
    return n;
}

class DeepChainTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("DRIVE_C", QFile::encodeName(m_box.path())); }
    void TearDown() override { qunsetenv("DRIVE_C"); }
    SandBox m_box;
};

}  // namespace

// Rows deeper than the bound are drawn at its indent, below it each level one step further in; the names,
// paths and the open folder stay what they were.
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
    QTRY_COMPARE_WITH_TIMEOUT(box.model()->rowCount(), open + 2, 2000);
    const QAbstractItemModel& rows = *box.model();
    auto text = [&](int row) { return rows.index(row, 0).data().toString(); };
    auto path = [&](int row) { return rows.index(row, 0).data(Qt::ToolTipRole).toString(); };
    const qsizetype step = indentOf(text(1));
    ASSERT_GT(step, 0);
    for (int row = 0; row <= open + 1; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(indentOf(text(row)), step * std::min(row, DirBox::kMaxIndentLevels));
        EXPECT_EQ(text(row).mid(indentOf(text(row))), row == 0 ? "c:\\" : "f");
        EXPECT_EQ(path(row), row == 0 ? "c:\\" : chainPath("f", row));
    }
    EXPECT_EQ(box.currentIndex().row(), open);
    EXPECT_EQ(box.path(), chainPath("f", open));
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.item(0), chainPath("f", levels));
}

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
