#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/files/folderreader.h"
#include "refusedopens.h"
#include "testutils.h"

namespace {

// A listing's files in listing order: the folder's own order is the file system's.
QStringList filesOf(const FolderListing& listing) {
    std::vector<qsizetype> order;
    listing.files.listingOrder(order);
    QStringList names;
    for (qsizetype i : order) names.append(listing.files.at(i).toString());
    return names;
}

}  // namespace

TEST(FolderReader, ListsWhatADrivePathCanHold) {
    SandBox box(
        {"b.txt", "A.txt", ".hidden.txt", "sub/", "Sub2/", ".cache/", "back\\slash.txt", "line\nbreak.txt"});
    const QByteArray latin1Name = QFile::encodeName(box.path()) + "/caf\xE9.txt";  // not UTF-8 on disk
    close(open(latin1Name.constData(), O_CREAT | O_WRONLY, 0600));
    // A name may start with U+FEFF: it is part of the name, no byte-order mark.
    const QByteArray markedName = QFile::encodeName(box.path()) + "/\xEF\xBB\xBFmarked.txt";
    close(open(markedName.constData(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(symlink("sub", QFile::encodeName(box.file("linkdir")).constData()), 0);
    ASSERT_EQ(symlink("b.txt", QFile::encodeName(box.file("linkfile.txt")).constData()), 0);
    ASSERT_EQ(symlink("missing", QFile::encodeName(box.file("broken.txt")).constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.txt")).constData(), 0600), 0);

    const auto listing = FolderReader::read(QFile::encodeName(box.path()));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->folders.toList(), (QStringList{"linkdir", "sub", "Sub2"}));
    EXPECT_EQ(listing->folderIsLink, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(filesOf(*listing), (QStringList{"A.txt", "b.txt", "linkfile.txt", u"\uFEFFmarked.txt"_qs}));
    EXPECT_FALSE(FolderReader::read(QFile::encodeName(box.file("nowhere"))));
    unlink(latin1Name.constData());  // QTemporaryDir cannot name it to remove it
}

namespace {

// Sets a folder's time an hour back, as a folder not touched lately has.
void ageFolder(const QByteArray& path) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

}  // namespace

TEST(FolderReader, RereadsAChangedFolder) {
    SandBox box({"a.txt", "sub/"});
    const QByteArray path = QFile::encodeName(box.path());
    ageFolder(path);
    const auto first = FolderReader::read(path);
    EXPECT_TRUE(first->timed);
    EXPECT_EQ(FolderReader::read(path), first);  // unchanged: the same read
    writeFile(box.file("b.txt"), "b");
    const auto second = FolderReader::read(path);
    EXPECT_FALSE(FolderReader::isCurrent(*first, path));
    EXPECT_EQ(filesOf(*second), (QStringList{"a.txt", "b.txt"}));
}

// A listing that cannot vouch for itself is read again, never taken as current: a folder without
// subfolders (not timed, to spare a call per folder of a walk), and one changed so lately that a change
// made while it was read may carry the same time.
TEST(FolderReader, RereadsWhatItCouldNotTime) {
    struct Case {
        const char* what;
        QStringList files;
        bool aged;
    };
    for (const Case& c :
         {Case{"without subfolders", {"a.txt"}, true}, Case{"changed just now", {"a.txt", "sub/"}, false}}) {
        SCOPED_TRACE(c.what);
        SandBox box(c.files);
        const QByteArray path = QFile::encodeName(box.path());
        if (c.aged) ageFolder(path);
        const auto first = FolderReader::read(path);
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->timed);
        EXPECT_FALSE(FolderReader::isCurrent(*first, path));
        const auto again = FolderReader::read(path);
        EXPECT_NE(again, first);
        EXPECT_EQ(filesOf(*again), QStringList{"a.txt"});
    }
}

TEST(FolderReader, OpensAFolderOnlyWhenItMustAskTheFileSystem) {
    SandBox box({"a.txt", "sub/b.txt", "denied/c.txt"});
    const QByteArray path = QFile::encodeName(box.path());
    int opens = 0;
    std::vector<int> fds;
    auto openFor = [&](const QByteArray& folder) {
        return [&, folder] {
            ++opens;
            fds.push_back(openat(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            return fds.back();
        };
    };
    // Not read before: opened once, and listed through that descriptor.
    const auto first = FolderReader::read(path, 0, openFor(path));
    ASSERT_TRUE(first);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(filesOf(*first), QStringList{"a.txt"});
    // A read young enough to trust: nothing opened.
    EXPECT_EQ(FolderReader::read(path, 60000, openFor(path)), first);
    EXPECT_EQ(opens, 1);
    // No descriptor to be had: read by its path.
    const auto sub = FolderReader::read(path + "/sub", 0, [] { return -1; });
    ASSERT_TRUE(sub);
    EXPECT_EQ(filesOf(*sub), QStringList{"b.txt"});
    // A folder the user may not read stays unread, asked for with a descriptor or without.
    const QByteArray denied = path + "/denied";
    {
        const RefusedOpens refused([&](const QByteArray& p) { return p == denied; });
        EXPECT_FALSE(FolderReader::read(denied, 0, openFor(denied)));
        EXPECT_FALSE(FolderReader::read(denied, 0, [] { return -1; }));
    }
    for (int fd : fds) close(fd);
}
