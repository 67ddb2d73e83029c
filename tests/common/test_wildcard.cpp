/*
 * Checks Wildcard against a table of pattern, name and expected result. The rows show that case is
 * ignored, accented letters included, and that ? takes exactly one character while * takes any
 * run, none included. Semicolon-separated patterns, spaces allowed, match if any one does; an
 * empty pattern matches everything, and *.* matches a name with no dot.
 */
#include <gtest/gtest.h>

#include "common/wildcard.h"

TEST(Wildcard, MatchesLikeTheOldFileBox) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.wav", "ding.wav", true},
        {"*.wav", "DING.WAV", true},
        {"*.WAV", "ding.wav", true},
        {"*.wav", "ding.wave", false},
        {"*.wav", "wav", false},
        {"d?ng.*", "ding.txt", true},
        {"d?ng.*", "dng.txt", false},
        {"*.bmp;*.png", "a.PNG", true},
        {"*.bmp; *.png", "a.png", true},
        {"*.bmp;*.png", "a.jpg", false},
        {"*.*", "README", true},
        {"*", ".x", true},
        {"", "anything", true},
        {"*a*b*c", "xaybzc", true},
        {"*a*b*c", "xaybzcd", false},
        {"ÉTÉ*", "été.wav", true},
        {"icon@2x*", "icon@2x.png", true},
        {"*.wav", ".wav", true},
        {"*.TAR.gz", "a.tar.GZ", true},
        {"*é.wav", "ÉTÉ.WAV", true},
        {"*ab", "b", false},
        {"*.wav;d?ng.*", "ding.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        // Both strings are decoded as UTF-8 so the accented rows compare as letters.
        EXPECT_EQ(Wildcard(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)), c.match);
    }
}
