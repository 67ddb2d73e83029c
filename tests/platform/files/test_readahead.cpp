#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <thread>

#include "platform/files/folderreadahead.h"
#include "platform/files/folderreader.h"
#include "platform/files/listinghome.h"
#include "testutils.h"

namespace {

QByteArray linuxPath(const SandBox& box, const QString& relative = {}) {
    const QByteArray root = QFile::encodeName(QDir(box.path()).canonicalPath());
    return relative.isEmpty() ? root : root + '/' + QFile::encodeName(relative);
}

std::shared_ptr<FolderListing> readDirectly(const QByteArray& path) {
    int fd = -1;
    auto listing = FolderReader::readWithin(-1, {}, path, &fd);
    if (fd >= 0) close(fd);
    return listing;
}

// Goes through the tree as the search does: a folder, then each of its subfolders' trees in listing order,
// links left out. Returns the folders in the order visited.
QList<QByteArray> walk(const QByteArray& root, const std::function<void(const QByteArray&)>& visit) {
    QList<QByteArray> order;
    std::function<void(const QByteArray&)> below = [&](const QByteArray& folder) {
        const auto listing = readDirectly(folder);
        for (qsizetype i = 0; i < listing->folders.size(); ++i) {
            if (listing->folderIsLink[size_t(i)]) continue;
            const QByteArray sub = folder + '/' + listing->folders.at(i).toUtf8();
            order << sub;
            visit(sub);
            below(sub);
        }
    };
    below(root);
    return order;
}

// Waits until the thread has read the given number of folders, or, with none given, until its reads stop
// coming (it went as far ahead as it goes), so that what a walk then finds does not depend on timing.
void waitForReads(const FolderReadAhead& ahead, long folders = -1) {
    long seen = -1;
    for (int quiet = 0; quiet < 10;) {
        const long read = ahead.stats().read;
        if (read == folders) return;
        quiet = read == seen ? quiet + 1 : 0;
        seen = read;
        QThread::msleep(10);
    }
}

}  // namespace

// A tree with mixed-case names, a link to a folder (not walked into), a hidden folder, and a chain deeper
// than the folders the read-ahead keeps open, so the deepest ones open by path.
class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStringList paths{"b/x.wav", "B2/Deep/y.wav", "a/", "a/c/", "A1/z.txt", ".hidden/h.wav", "z/"};
        QString chain = "z";
        for (int i = 0; i < 70; ++i) chain += QStringLiteral("/%1").arg(i);
        paths << chain + "/bottom.wav";
        m_box.fill(paths);
        ASSERT_EQ(symlink("../a", QFile::encodeName(m_box.file("b/toA")).constData()), 0);
        m_root = linuxPath(m_box);
        m_folders = walk(m_root, [](const QByteArray&) {}).size();
    }

    SandBox m_box;
    QByteArray m_root;
    long m_folders = 0;  // below the root, links left out: what the thread reads
};

// Each listing comes with its folder still open when it has subfolders (the walk holds that instead of
// opening the folder again), a bounded number of them, all closed once let go.
TEST_F(ReadAheadTest, HandsOverEveryFolderInWalkOrder) {
    {
        FolderReadAhead ahead(m_root);
        waitForReads(ahead, m_folders);
        long held = 0;
        const QList<QByteArray> order = walk(m_root, [&](const QByteArray& folder) {
            SCOPED_TRACE(folder.toStdString());
            const auto taken = ahead.take(folder);
            ASSERT_TRUE(taken);
            const auto direct = readDirectly(folder);
            EXPECT_EQ(taken->folders, direct->folders);
            EXPECT_EQ(taken->files, direct->files);
            if (direct->folders.isEmpty()) {
                EXPECT_FALSE(taken->held);
            }
            if (taken->held) {
                ++held;
                struct stat open {
                }, named{};
                ASSERT_EQ(fstat(taken->held->fd(), &open), 0);
                ASSERT_EQ(stat(folder.constData(), &named), 0);
                EXPECT_EQ(open.st_ino, named.st_ino);
            }
        });
        EXPECT_GT(order.size(), 70);
        EXPECT_FALSE(order.contains(m_root + "/b/toA"));
        EXPECT_EQ(ahead.stats().taken, order.size());
        EXPECT_EQ(ahead.stats().missed, 0);
        EXPECT_GT(held, 3);
        EXPECT_LE(HeldFolder::openCount(), 64);
    }
    EXPECT_EQ(HeldFolder::openCount(), 0);
}

TEST_F(ReadAheadTest, WalkReadsWhatWasNotReadAheadAndFindsTheRest) {
    FolderReadAhead ahead(m_root);
    waitForReads(ahead, m_folders);
    // Made after the thread went past: the walk reads it itself, then finds the folders after it read.
    ASSERT_TRUE(QDir(m_box.path()).mkpath("a/b new"));
    long missed = 0;
    walk(m_root, [&](const QByteArray& folder) {
        if (!ahead.take(folder)) ++missed;
    });
    EXPECT_EQ(missed, 1);
    EXPECT_EQ(ahead.stats().missed, 1);
    EXPECT_GT(ahead.stats().taken, 70);
}

TEST_F(ReadAheadTest, WalkThatSkipsAheadDropsWhatItPassed) {
    FolderReadAhead ahead(m_root);
    waitForReads(ahead, m_folders);
    // The first folders vanished before the walk came to them; the next is still handed over.
    EXPECT_TRUE(ahead.take(m_root + "/B2"));
    EXPECT_FALSE(ahead.take(m_root + "/a"));  // passed by: not handed over a second time
    EXPECT_TRUE(ahead.take(m_root + "/B2/Deep"));
}

TEST(FolderReadAhead, EndsPromptlyWhileWaitingForTheWalk) {
    // More folders than it reads ahead: the thread waits for the walk, and ending must wake it.
    SandBox box;
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(QDir(box.path()).mkpath(QString::number(i)));
    auto ahead = std::make_unique<FolderReadAhead>(linuxPath(box));
    waitForReads(*ahead);
    ahead.reset();
    SUCCEED();
}

// A folder let go of on the walk's thread waits, still open and counted, for the read-ahead's thread to
// close it; once the read-ahead has ended, one let go of closes at once.
TEST(HeldFolder, ClosesWhereItsCloserSays) {
    auto isOpen = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
    const int before = HeldFolder::openCount();
    const auto closer = std::make_shared<HeldFolder::Closer>();
    const int queued = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(queued, 0);
    std::make_shared<HeldFolder>(queued, closer).reset();
    EXPECT_TRUE(isOpen(queued));
    EXPECT_EQ(HeldFolder::openCount(), before + 1);
    closer->drain();
    EXPECT_FALSE(isOpen(queued));
    EXPECT_EQ(HeldFolder::openCount(), before);

    closer->shut();
    const int late = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(late, 0);
    std::make_shared<HeldFolder>(late, closer).reset();
    EXPECT_FALSE(isOpen(late));
    EXPECT_EQ(HeldFolder::openCount(), before);
}

// A listing made on a thread with a home and let go of elsewhere waits to be freed there (its held folder
// still open); one let go of on its home thread, or after the home is shut, is freed at once.
TEST(ListingHome, FreesListingsOnTheThreadThatMadeThem) {
    auto isOpen = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
    auto heldListing = [](int* fd) {
        auto listing = ListingHome::make();
        *fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        listing->held = std::make_shared<const HeldFolder>(*fd);
        return listing;
    };
    std::shared_ptr<ListingHome> home;
    std::shared_ptr<FolderListing> away, late;
    int awayFd = -1, homeFd = -1, lateFd = -1;
    bool freedAtHome = false;
    std::thread([&] {
        home = ListingHome::openHere();
        away = heldListing(&awayFd);
        late = heldListing(&lateFd);
        heldListing(&homeFd).reset();
        freedAtHome = !isOpen(homeFd);
    }).join();
    EXPECT_TRUE(freedAtHome);

    away.reset();
    EXPECT_TRUE(isOpen(awayFd));
    home->drain();
    EXPECT_FALSE(isOpen(awayFd));

    home->shut();
    late.reset();
    EXPECT_FALSE(isOpen(lateFd));

    // Where no home was opened, a listing is freed where it is let go of.
    int plainFd = -1;
    heldListing(&plainFd).reset();
    EXPECT_FALSE(isOpen(plainFd));
}
