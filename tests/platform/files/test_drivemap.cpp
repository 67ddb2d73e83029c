#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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

TEST(DriveMap, WritableNames) {
    EXPECT_TRUE(DriveMap::isWritableName("caf\xC3\xA9 @ x.wav"));
    EXPECT_FALSE(DriveMap::isWritableName("back\\slash"));
    EXPECT_FALSE(DriveMap::isWritableName("line\nbreak"));
    EXPECT_FALSE(DriveMap::isWritableName("caf\xE9"));  // not UTF-8
}
