/*
 * Checks DrivePath on tables of inputs: normalize lowers the drive letter, drops doubled and
 * trailing backslashes, resolves "." and ".." without going above the root, and refuses text that
 * is no drive path, as well as a path whose forward slashes would climb out of the drive's folder;
 * join and isDriveFolderAt get short cases.
 */
#include <gtest/gtest.h>

#include "common/drivepath.h"

TEST(DrivePath, Normalizes) {
    const struct {
        const char* in;
        const char* out;  // nullptr: not a drive path
    } cases[] = {
        {"c:\\", "c:\\"},
        {"C:\\goodbye.wav", "c:\\goodbye.wav"},
        {"c:", "c:\\"},
        {"c:\\\\x\\\\y\\", "c:\\x\\y"},
        {"c:\\a\\..", "c:\\"},
        {"c:\\a\\b c\\..", "c:\\a"},
        {"c:\\a\\b\\..\\..", "c:\\"},
        {"c:\\..", "c:\\"},
        {"C:\\A\\B\\..", "c:\\A"},
        {"c:\\a\\.\\..", "c:\\"},
        {"c:\\a\\b\\..\\c", "c:\\a\\c"},
        {"c:\\..\\..", "c:\\"},
        {"c:\\.\\a", "c:\\a"},
        {"c:\\Mixed Case", "c:\\Mixed Case"},
        {"c:x", nullptr},
        {"", nullptr},
        {"/etc", nullptr},
        {"1:\\", nullptr},
        {"c:\\a/../../etc", nullptr},  // would climb out of the drive's folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto got = DrivePath::normalize(c.in);
        if (c.out) {
            // ASSERT_TRUE ends the test rather than dereference an empty result.
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, QString(c.out));
        } else {
            EXPECT_FALSE(got);
        }
    }
}

TEST(DrivePath, JoinsAndFindsDriveFolders) {
    EXPECT_EQ(DrivePath::join(u"c:\\", u"x"), QString("c:\\x"));
    EXPECT_EQ(DrivePath::join(u"c:\\a", u"x"), QString("c:\\a\\x"));
    const struct {
        const char* text;
        qsizetype at;
        bool drive;
    } cases[] = {{"c:", 0, true},     {"c:\\x", 0, true}, {"cx", 0, false}, {"c:x", 0, false},
                 {"a@C:\\", 2, true}, {"1:\\", 0, false}, {"c", 0, false},  {"c:", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DrivePath::isDriveFolderAt(QString::fromUtf8(c.text), c.at), c.drive);
    }
}
