#include <gtest/gtest.h>

#include "platform/sound/soundformat.h"

TEST(SoundFormat, KnowsTheEndingsOfWhatItPlays) {
    EXPECT_TRUE(SoundFormat::hasSoundEnding(u"Song.OGG"));
    EXPECT_FALSE(SoundFormat::hasSoundEnding(u"song.mid"));
    EXPECT_TRUE(SoundFormat::searchPatterns().contains(QStringLiteral("*.opus")));
}
