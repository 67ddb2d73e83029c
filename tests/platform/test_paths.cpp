/*
 * Tests the drive-letter layer: DriveMap turning "c:\..." paths into Linux paths from DRIVE_
 * environment variables and back, FolderReader listings, ListIO list files and PictureBox loading.
 * Each test builds a SandBox folder and, where it uses c:, maps it with DriveC, whose destructor
 * puts back the earlier DRIVE_C. FIFOs, symlinks, folders and names that are not UTF-8 probe the
 * refusals.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/failure.h"
#include "platform/drivemap.h"
#include "platform/folderlisting.h"
#include "platform/listio.h"
#include "platform/picturebox.h"
#include "testutils.h"

namespace {

// Maps c: to a sandbox for the test's lifetime.
class DriveC {
public:
    // Saves the earlier DRIVE_C before overwriting it, so the destructor can bring it back.
    explicit DriveC(const QString& folder) : m_old(qgetenv("DRIVE_C")) {
        qputenv("DRIVE_C", QFile::encodeName(folder));
    }
    // An empty saved value unsets the variable instead of setting it back.
    ~DriveC() { m_old.isEmpty() ? qunsetenv("DRIVE_C") : qputenv("DRIVE_C", m_old); }

private:
    QByteArray m_old;
};

}  // namespace

TEST(DriveMap, MapsLettersToFolders) {
    SandBox box({"Music/"});
    DriveC c(box.path());
    // Expectations use the canonical sandbox path, with symlinks resolved, as the form toLinux is
    // expected to give.
    const QByteArray root = QFile::encodeName(QDir(box.path()).canonicalPath());
    EXPECT_EQ(DriveMap::toLinux("c:\\"), root);
    // Drive letters match in either case, and the doubled backslash gives a single slash.
    EXPECT_EQ(DriveMap::toLinux("C:\\Music\\\\ding.wav"), root + "/Music/ding.wav");
    EXPECT_EQ(DriveMap::toLinux("z:\\etc"), QByteArray("/etc"));
    EXPECT_EQ(DriveMap::toLinux("z:\\"), QByteArray("/"));
    EXPECT_FALSE(DriveMap::toLinux("q:\\x"));  // no folder for q:
    EXPECT_TRUE(DriveMap::drives().contains("c:"));
    EXPECT_TRUE(DriveMap::drives().contains("z:"));

    // Back again: the deepest drive folder holding the path wins.
    EXPECT_EQ(DriveMap::fromLinux(root), QString("c:\\"));
    // A trailing slash is dropped: the folder maps to "c:\Music", not "c:\Music\".
    EXPECT_EQ(DriveMap::fromLinux(root + "/Music/"), QString("c:\\Music"));
    EXPECT_EQ(DriveMap::fromLinux("/etc"), QString("z:\\etc"));
    EXPECT_EQ(DriveMap::fromLinux("/"), QString("z:\\"));
    // A backslash inside a Linux name has no drive form, so no path comes back.
    EXPECT_FALSE(DriveMap::fromLinux("/tmp/back\\slash"));
    // Dot names are refused, not resolved against the drive path: "c:\..\x" would name c:\x.
    EXPECT_FALSE(DriveMap::fromLinux(root + "/../victim.txt"));
    EXPECT_FALSE(DriveMap::fromLinux(root + "/./x"));

    // d: is a folder inside c:'s folder; the d: answer below shows the deeper folder winning.
    qputenv("DRIVE_D", QFile::encodeName(box.file("Music")));
    EXPECT_EQ(DriveMap::toLinux("d:\\x"), root + "/Music/x");
    EXPECT_EQ(DriveMap::fromLinux(root + "/Music/x"), QString("d:\\x"));
    // Unset by hand, since no guard restores DRIVE_D.
    qunsetenv("DRIVE_D");
}

TEST(DriveMap, WritableNames) {
    // Spaces, "@" and multi-byte UTF-8 are all accepted.
    EXPECT_TRUE(DriveMap::isWritableName("caf\xC3\xA9 @ x.wav"));
    EXPECT_FALSE(DriveMap::isWritableName("back\\slash"));
    EXPECT_FALSE(DriveMap::isWritableName("line\nbreak"));
    EXPECT_FALSE(DriveMap::isWritableName("caf\xE9"));  // not UTF-8
}

TEST(FolderReader, ListsWhatADrivePathCanHold) {
    SandBox box(
        {"b.txt", "A.txt", ".hidden.txt", "sub/", "Sub2/", ".cache/", "back\\slash.txt", "line\nbreak.txt"});
    // The lone byte 0xE9 is not valid UTF-8, so the file is made by open() on the raw bytes.
    const QByteArray latin1Name = QFile::encodeName(box.path()) + "/caf\xE9.txt";  // not UTF-8 on disk
    close(open(latin1Name.constData(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(symlink("sub", QFile::encodeName(box.file("linkdir")).constData()), 0);
    ASSERT_EQ(symlink("b.txt", QFile::encodeName(box.file("linkfile.txt")).constData()), 0);
    ASSERT_EQ(symlink("missing", QFile::encodeName(box.file("broken.txt")).constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.txt")).constData(), 0600), 0);

    const auto listing = FolderReader::read(QFile::encodeName(box.path()));
    ASSERT_TRUE(listing);
    // Hidden entries, names with a backslash, a line break or bytes that are not UTF-8, the broken
    // link and the FIFO are all left out; a link to a folder lists as a folder. Order ignores
    // case, so A.txt comes before b.txt.
    EXPECT_EQ(listing->folders.toList(), (QStringList{"linkdir", "sub", "Sub2"}));
    // folderIsLink runs parallel to folders, index by index.
    EXPECT_EQ(listing->folderIsLink, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(listing->files.toList(), (QStringList{"A.txt", "b.txt", "linkfile.txt"}));
    EXPECT_FALSE(FolderReader::read(QFile::encodeName(box.file("nowhere"))));
    unlink(latin1Name.constData());  // QTemporaryDir cannot name it to remove it
}

TEST(FolderReader, RereadsAChangedFolder) {
    SandBox box({"a.txt"});
    const QByteArray path = QFile::encodeName(box.path());
    const auto first = FolderReader::read(path);
    // Equal results for an unchanged folder show the earlier read is reused.
    EXPECT_EQ(FolderReader::read(path), first);  // unchanged: the same read
    // Waits 10 ms so the folder's modification time differs from the first read.
    usleep(10000);
    writeFile(box.file("b.txt"), "b");
    const auto second = FolderReader::read(path);
    EXPECT_FALSE(FolderReader::isCurrent(*first, path));
    EXPECT_EQ(second->files.toList(), (QStringList{"a.txt", "b.txt"}));
}

TEST(ListIO, ReadsWritesAndFails) {
    SandBox box({"dir/"});
    DriveC c(box.path());
    ListIO::write("c:\\list.txt", QStringList{"a@c:\\", "b@c:\\x"});
    // Each line, the last one included, ends in CR LF.
    EXPECT_EQ(readFile(box.file("list.txt")), QByteArray("a@c:\\\r\nb@c:\\x\r\n"));
    EXPECT_EQ(ListIO::read("c:\\list.txt"), (QStringList{"a@c:\\", "b@c:\\x"}));

    try {
        ListIO::read("c:\\missing.txt");
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), Failure::FileNotFound);
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.txt")).constData(), 0600), 0);
    EXPECT_THROW(ListIO::read("c:\\pipe.txt"), Failure);  // must not wait for a writer
    EXPECT_THROW(ListIO::read("c:\\dir"), Failure);
    EXPECT_THROW(ListIO::write("c:\\nowhere\\list.txt", QStringList{"x"}), Failure);
    // A failed write leaves no folder behind.
    EXPECT_FALSE(QFile::exists(box.file("nowhere")));
}

TEST(PictureBox, LoadsByDrivePathAndSizesItself) {
    SandBox box;
    DriveC c(box.path());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(box.file("red.bmp"), "BMP"));
    // PNG bytes under a .bmp name still load, so the format comes from the content.
    ASSERT_TRUE(image.save(box.file("png-with-bmp-extension.bmp"), "PNG"));
    writeFile(box.file("broken.bmp"), "not a picture");
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.bmp")).constData(), 0600), 0);

    PictureBox pic;
    pic.setAutoSize(true);
    EXPECT_TRUE(pic.loadPicture("c:\\red.bmp"));
    EXPECT_EQ(pic.size(), QSize(16, 12));
    EXPECT_TRUE(pic.loadPicture("C:\\png-with-bmp-extension.bmp"));
    // Failures keep the picture there was.
    for (const char* bad : {"c:\\broken.bmp", "c:\\missing.bmp", "c:\\pipe.bmp", "q:\\x.bmp"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pic.loadPicture(bad));
        // Pixel (0, 0) staying red shows the last good picture is kept.
        EXPECT_EQ(pic.picture().pixelColor(0, 0), QColor(Qt::red));
    }
    pic.setBackColor(0x0000FF00);  // pure green, 0x00BBGGRR
    EXPECT_EQ(pic.backColor(), 0x0000FF00u);
}
