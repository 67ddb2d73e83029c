#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <optional>

#include "corvanta/frmcorvanta.h"
#include "eventually.h"
#include "listitems.h"
#include "platform/app/app.h"
#include "platform/files/folderreader.h"
#include "refusedopens.h"
#include "standins.h"
#include "testutils.h"

namespace {

// A small tree with the quirks a walk meets: nested folders, a folder without matches, a hidden folder,
// a link back to the top, and a folder that cannot be opened.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_box.fill({"a.wav", "x.txt", "music/b.wav", "music/deep/c.WAV", "empty/sub/d.wav", "nomatch/e.txt",
                    ".hidden/f.wav", "locked/g.wav"});
        ASSERT_EQ(symlink(".", QFile::encodeName(m_box.file("loop")).constData()), 0);
        const QByteArray locked = QFile::encodeName(QDir(m_box.file("locked")).canonicalPath());
        // Stands in for a folder without read permission: the tests run as root, who can open anything.
        m_refused.emplace([locked](const QByteArray& path) { return path == locked; });
        m_window = std::make_unique<frmCorvanta>();
    }
    void TearDown() override { m_window.reset(); }

    void startAt(const QString& folder) {
        ASSERT_TRUE(m_window->Dir1->setPath(folder));
        ASSERT_EQ(m_window->File1->path(), folder);
    }
    void search(const QString& pattern) {
        m_window->Text1->setText(pattern);
        // click() runs the handler at once; a synthetic mouse click would also run pending events first.
        m_window->btnSearch->click();
    }

    SandBox m_box;
    int m_ends = 0;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
    Restore m_ending = StandIn::countEnds([this] { ++m_ends; });
    std::optional<RefusedOpens> m_refused;
    std::unique_ptr<frmCorvanta> m_window;
};

}  // namespace

TEST_F(SearchTest, StartsWithCaptionsAndCounts) {
    frmCorvanta& w = *m_window;
    EXPECT_EQ(w.windowTitle(), "Corvanta - 1.0.5");
    EXPECT_EQ(w.File1->pattern(), "*.txt");
    EXPECT_EQ(w.Text1->text(), "*.txt");
    EXPECT_EQ(w.btnSearch->caption(), "Search");
    EXPECT_EQ(w.lblList1->caption(), "List 1 0 Items");
    EXPECT_EQ(w.lblList2->caption(), "List 2 0 Items");
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.List1)->text(QAccessible::Name), "List 1");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.List2)->text(QAccessible::Name), "List 2");

    w.List2->addItem("x@c:\\");
    w.Timer1_Timer();
    // A blank stands where a minus sign would: two blanks between hyphen and digits.
    EXPECT_EQ(w.lblList1->caption(), "List 1 -  0 Items");
    EXPECT_EQ(w.lblList2->caption(), "List 2 -  1 Items");
}

TEST_F(SearchTest, PatternTakesEffectOnEnter) {
    frmCorvanta& w = *m_window;
    startAt("c:\\");
    w.Text1->clear();
    QTest::keyClicks(w.Text1, "*.wav");
    EXPECT_EQ(w.File1->pattern(), "*.txt");
    EXPECT_EQ(w.File1->count(), 1);  // x.txt
    QTest::keyClick(w.Text1, Qt::Key_Return);
    EXPECT_EQ(w.File1->pattern(), "*.wav");
    EXPECT_EQ(w.File1->item(0), "a.wav");
}

TEST_F(SearchTest, BrowsingMovesTheFileBox) {
    frmCorvanta& w = *m_window;
    startAt("c:\\");
    ASSERT_TRUE(w.Dir1->setPath("c:\\music"));
    EXPECT_EQ(w.File1->path(), "c:\\music");
    EXPECT_EQ(w.Dir1->count(), 1);
    EXPECT_EQ(w.Dir1->item(0), "c:\\music\\deep");
    // A folder that cannot be opened leaves both boxes where they were.
    EXPECT_FALSE(w.Dir1->setPath("c:\\locked"));
    EXPECT_FALSE(w.Dir1->setPath("c:\\nowhere"));
    EXPECT_EQ(w.Dir1->path(), "c:\\music");
    EXPECT_EQ(w.File1->path(), "c:\\music");

    // By mouse: the box shows c:\, music (open), deep; a double-click on deep opens it, on c:\ goes back up.
    w.show();
    auto rowOf = [&](const QString& text) {
        const QModelIndexList found =
            w.Dir1->model()->match(w.Dir1->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchEndsWith);
        return found.isEmpty() ? QModelIndex() : found.first();
    };
    EXPECT_EVENTUALLY(rowOf("deep").isValid(), 2000);
    QTest::mouseDClick(w.Dir1->viewport(), Qt::LeftButton, {}, w.Dir1->visualRect(rowOf("deep")).center());
    EXPECT_EQ(w.Dir1->path(), "c:\\music\\deep");
    EXPECT_EQ(w.File1->path(), "c:\\music\\deep");
    EXPECT_EVENTUALLY(rowOf("c:\\").isValid() && !rowOf("nomatch").isValid(), 2000);
    QTest::mouseDClick(w.Dir1->viewport(), Qt::LeftButton, {}, w.Dir1->visualRect(rowOf("c:\\")).center());
    EXPECT_EQ(w.Dir1->path(), "c:\\");
}

TEST(DriveBoxTest, ADriveThatIsNotReadyLeavesTheBoxes) {
    SandBox box({"c/sub/", "y/"});
    const EnvGuard c("DRIVE_C", QFile::encodeName(box.file("c")));
    const EnvGuard y("DRIVE_Y", QFile::encodeName(box.file("y")));
    const Restore ending = StandIn::countEnds([] {});
    {
        frmCorvanta w;
        ASSERT_TRUE(w.Dir1->setPath("c:\\sub"));
        QDir(box.file("y")).removeRecursively();  // the drive goes away while the program runs
        w.Drive1->setDrive("y:");
        EXPECT_EQ(w.Dir1->path(), "c:\\sub");
        EXPECT_EQ(w.File1->path(), "c:\\sub");
        w.Drive1->setDrive("c:");
        EXPECT_EQ(w.Dir1->path(), "c:\\");
        EXPECT_EQ(w.File1->path(), "c:\\");
        // Choosing the drive already shown is no change: the boxes stay in their folder.
        ASSERT_TRUE(w.Dir1->setPath("c:\\sub"));
        emit w.Drive1->activated(w.Drive1->currentIndex());
        EXPECT_EQ(w.Dir1->path(), "c:\\sub");
        EXPECT_EQ(w.File1->path(), "c:\\sub");
    }
}

TEST_F(SearchTest, FindsEveryMatchBelowTheFolder) {
    frmCorvanta& w = *m_window;
    startAt("c:\\");
    search("*.wav");
    // Root files keep the root's backslash; the hidden folder, the link loop and the locked folder are
    // skipped.
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\", "b.wav@c:\\music", "c.WAV@c:\\music\\deep",
                                             "d.wav@c:\\empty\\sub"}));
    EXPECT_EQ(w.btnSearch->caption(), "Search");
    EXPECT_FALSE(w.isSearching());
    EXPECT_EQ(w.Dir1->path(), "c:\\");  // the root has no parent to move up to
}

TEST_F(SearchTest, LeafFolderSearchEndsAtItsParent) {
    frmCorvanta& w = *m_window;
    startAt("c:\\nomatch");
    search("*.wav");
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_EQ(w.Dir1->path(), "c:\\");
}

TEST_F(SearchTest, SecondSearchStartsFromWhereTheFirstLeftTheBoxes) {
    frmCorvanta& w = *m_window;
    startAt("c:\\music");
    search("*.wav");
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"b.wav@c:\\music", "c.WAV@c:\\music\\deep"}));
    EXPECT_EQ(w.Dir1->path(), "c:\\");
    EXPECT_EQ(w.File1->path(), "c:\\music\\deep");

    // The list is cleared; the file box's folder is collected, then everything below the parent.
    search("*.wav");
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"b.wav@c:\\music", "c.WAV@c:\\music\\deep",
                                             "c.WAV@c:\\music\\deep", "d.wav@c:\\empty\\sub"}));
}

namespace {

// Folders nested deeper than Linux takes a path in one call (4,096 bytes), made and removed relative to each
// parent, since no whole path reaches the bottom. Returns the number of levels.
int makeDeepTree(const QByteArray& top, const QByteArray& name, int levels, const char* bottomFile) {
    int fd = open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        mkdirat(fd, name.constData(), 0700);
        const int next = openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    if (fd < 0) return 0;
    close(openat(fd, bottomFile, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    close(fd);
    return levels;
}

void removeTree(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        if (DIR* dir = fdopendir(dup(fd))) {
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
                if (entry->d_type == DT_DIR) {
                    removeTree(fd, entry->d_name);
                } else {
                    unlinkat(fd, entry->d_name, 0);
                }
            }
            closedir(dir);
        }
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

// A search finds every file find finds, however deep.
TEST_F(SearchTest, FindsFilesBelowTheLongestLinuxPath) {
    frmCorvanta& w = *m_window;
    const QByteArray top = QFile::encodeName(m_box.path());
    const QByteArray name(200, 'n');
    const int levels = makeDeepTree(top + "/music", name, 30, "bottom.wav");  // over 6,000 bytes
    ASSERT_EQ(levels, 30);
    startAt("c:\\music");
    search("*.wav");
    const QString bottom = "bottom.wav@c:\\music" + QString("\\" + QString(name)).repeated(levels);
    EXPECT_TRUE(itemsOf(w.List1).contains(bottom)) << itemsOf(w.List1).size();
    EXPECT_EQ(w.List1->count(), 3);  // b.wav, c.WAV and the bottom one
    const int musicFd = open((top + "/music").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeTree(musicFd, name.constData());
    close(musicFd);
}

// The folder the file box already shows is collected once: the file box reports only a move to another
// folder.
TEST_F(SearchTest, RepeatedSearchListsEachFolderOnce) {
    frmCorvanta& w = *m_window;
    startAt("c:\\empty\\sub");  // its parent's first subfolder, with none of its own
    search("*.wav");
    EXPECT_EQ(itemsOf(w.List1), QStringList{"d.wav@c:\\empty\\sub"});
    EXPECT_EQ(w.Dir1->path(), "c:\\empty");
    search("*.wav");
    EXPECT_EQ(itemsOf(w.List1), QStringList{"d.wav@c:\\empty\\sub"});
}

TEST_F(SearchTest, StopKeepsWhatWasFound) {
    frmCorvanta& w = *m_window;
    startAt("c:\\");
    QString fileBoxWhileSearching;
    int stops = 0;
    // Runs at the walk's first yield, after the first subtree (empty\sub).
    QTimer::singleShot(0, &w, [&] {
        ++stops;
        EXPECT_EQ(w.btnSearch->caption(), "Stop");
        EXPECT_TRUE(w.Dir1->setPath("c:\\nomatch"));
        fileBoxWhileSearching = w.File1->path();
        QTest::mouseClick(w.btnSearch, Qt::LeftButton);
        EXPECT_EQ(w.btnSearch->caption(), "Search");
    });
    App::resetYieldStats();
    search("*.wav");
    ASSERT_EQ(stops, 1);
    EXPECT_NE(fileBoxWhileSearching, "c:\\nomatch");  // browsing during a search leaves the file box alone
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\", "d.wav@c:\\empty\\sub"}));
    EXPECT_EQ(w.btnSearch->caption(), "Search");
    EXPECT_FALSE(w.isSearching());
}

TEST_F(SearchTest, BrowsingDuringASearchDoesNotLeadItAstray) {
    frmCorvanta& w = *m_window;
    startAt("c:\\");
    QTimer::singleShot(0, &w, [&] { EXPECT_TRUE(w.Dir1->setPath("c:\\music\\deep")); });
    App::resetYieldStats();
    search("*.wav");
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\", "b.wav@c:\\music", "c.WAV@c:\\music\\deep",
                                             "d.wav@c:\\empty\\sub"}));
}

TEST_F(SearchTest, ClosingEndsTheProgram) {
    m_window->close();
    EXPECT_EQ(m_ends, 1);
}
