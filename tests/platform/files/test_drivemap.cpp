#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/drivemap.h"
#include "testutils.h"

TEST(DriveMap, MapsLettersToFolders) {
    SandBox box({"Music/"});
    const EnvGuard c("DRIVE_C", QFile::encodeName(box.path()));
    const QByteArray root = QFile::encodeName(QDir(box.path()).canonicalPath());
    EXPECT_EQ(DriveMap::toLinux("c:\\"), root);
    EXPECT_EQ(DriveMap::toLinux("C:\\Music\\\\ding.wav"), root + "/Music/ding.wav");
    EXPECT_EQ(DriveMap::toLinux("z:\\etc"), QByteArray("/etc"));
    EXPECT_EQ(DriveMap::toLinux("z:\\"), QByteArray("/"));
    EXPECT_FALSE(DriveMap::toLinux("q:\\x"));  // no folder for q:
    EXPECT_TRUE(DriveMap::drives().contains("c:"));
    EXPECT_TRUE(DriveMap::drives().contains("z:"));

    // Back again: the deepest drive folder holding the path wins.
    EXPECT_EQ(DriveMap::fromLinux(root), QString("c:\\"));
    EXPECT_EQ(DriveMap::fromLinux(root + "/Music/"), QString("c:\\Music"));
    EXPECT_EQ(DriveMap::fromLinux(root + "/\xEF\xBB\xBFx"), QStringLiteral(u"c:\\\uFEFFx"));  // U+FEFF kept
    EXPECT_EQ(DriveMap::fromLinux("/etc"), QString("z:\\etc"));
    EXPECT_EQ(DriveMap::fromLinux("/"), QString("z:\\"));
    EXPECT_FALSE(DriveMap::fromLinux("/tmp/back\\slash"));
    // Dot names are refused, not resolved against the drive path: "c:\..\x" would name c:\x.
    EXPECT_FALSE(DriveMap::fromLinux(root + "/../victim.txt"));
    EXPECT_FALSE(DriveMap::fromLinux(root + "/./x"));

    const EnvGuard d("DRIVE_D", QFile::encodeName(box.file("Music")));
    EXPECT_EQ(DriveMap::toLinux("d:\\x"), root + "/Music/x");
    EXPECT_EQ(DriveMap::fromLinux(root + "/Music/x"), QString("d:\\x"));
}

// A drive holds its own folder and what lies below it, never a neighbour whose name merely begins like its
// folder's. When several drives' folders hold a path equally deep, the first letter names it, so a name does
// not change with which other drives happen to be set.
TEST(DriveMap, ThePathsADriveHoldsAndWhichLetterWins) {
    SandBox box({"box/f.txt", "box2/f.txt", "same/x/"});
    ASSERT_EQ(symlink("same", QFile::encodeName(box.file("link")).constData()), 0);
    const QByteArray root = QFile::encodeName(QDir(box.path()).canonicalPath());
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> drives;  // folders in the sandbox, or "/"
        QByteArray linuxPath;                                    // in the sandbox, or absolute
        const char* drivePath;
    } cases[] = {
        {"a folder's neighbour", {{"DRIVE_D", "box"}}, "box2/f.txt", "c:\\box2\\f.txt"},
        {"a folder's neighbour itself", {{"DRIVE_D", "box"}}, "box2", "c:\\box2"},
        {"below the folder", {{"DRIVE_D", "box"}}, "box/f.txt", "d:\\f.txt"},
        {"the folder itself", {{"DRIVE_D", "box"}}, "box", "d:\\"},
        {"the folder set with a slash", {{"DRIVE_D", "box/"}}, "box2/f.txt", "c:\\box2\\f.txt"},
        {"equal folders", {{"DRIVE_D", "same"}, {"DRIVE_K", "same"}}, "same/x", "d:\\x"},
        {"equal folders set the other way", {{"DRIVE_K", "same"}, {"DRIVE_D", "same"}}, "same", "d:\\"},
        {"a link to the same folder", {{"DRIVE_B", "link"}, {"DRIVE_E", "same"}}, "same/x", "b:\\x"},
        {"c: against a later letter", {{"DRIVE_Y", "."}}, "same/x", "c:\\same\\x"},
        {"the root for y: too", {{"DRIVE_Y", "/"}}, "/etc", "y:\\etc"},
        {"y: and z: both the root", {{"DRIVE_Y", "/"}, {"DRIVE_Z", "/"}}, "/", "y:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvGuard drive("DRIVE_C", root);
        std::deque<EnvGuard> drives;
        for (const auto& [name, folder] : c.drives)
            drives.emplace_back(name, folder.startsWith('/') ? folder : QByteArray(root + '/' + folder));
        const QByteArray path =
            c.linuxPath.startsWith('/') ? c.linuxPath : QByteArray(root + '/' + c.linuxPath);
        EXPECT_EQ(DriveMap::fromLinux(path), QString(c.drivePath));
    }
}

TEST(DriveMap, WritableNames) {
    EXPECT_TRUE(DriveMap::isWritableName("caf\xC3\xA9 @ x.wav"));
    EXPECT_FALSE(DriveMap::isWritableName("back\\slash"));
    EXPECT_FALSE(DriveMap::isWritableName("line\nbreak"));
    EXPECT_FALSE(DriveMap::isWritableName("caf\xE9"));  // not UTF-8
}

// A thread's first path mapping does not wait for a library another thread is loading: the player's first
// step maps its picture's path while the sound libraries load, and waited for them to the end.
TEST(DriveMap, AThreadsFirstMappingDoesNotWaitForALibraryBeingLoaded) {
    int begun[2], go[2];
    ASSERT_EQ(pipe(begun), 0);
    ASSERT_EQ(pipe(go), 0);
    const EnvGuard begunFd("BLOCKING_LOAD_BEGUN", QByteArray::number(begun[1]));
    const EnvGuard goFd("BLOCKING_LOAD_GO", QByteArray::number(go[0]));
    // The library says it has begun (1) and waits; one that cannot be loaded says so (0).
    std::thread loading([&begun] {
        if (void* library = dlopen(BLOCKING_LOAD_PATH, RTLD_NOW | RTLD_LOCAL)) {
            dlclose(library);
        } else {
            const char failed = 0;
            (void)!write(begun[1], &failed, 1);
        }
    });
    char loadBegun = 0;
    const bool told = read(begun[0], &loadBegun, 1) == 1;
    std::promise<std::optional<QByteArray>> mapped;
    std::future<std::optional<QByteArray>> answer = mapped.get_future();
    std::thread mapping([&mapped] { mapped.set_value(DriveMap::toLinux("z:\\etc")); });
    const bool answered = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The library is let finish loading whatever the answer, so that both threads end.
    const char byte = 1;
    EXPECT_EQ(write(go[1], &byte, 1), 1);
    loading.join();
    mapping.join();
    for (const int fd : {begun[0], begun[1], go[0], go[1]}) close(fd);
    ASSERT_TRUE(told && loadBegun == 1) << "the library did not begin loading";
    ASSERT_TRUE(answered) << "the mapping waited for the library";
    EXPECT_EQ(answer.get(), QByteArray("/etc"));
}
