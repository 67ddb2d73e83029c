#include <gtest/gtest.h>

#include "platform/sound/soundformat.h"
#include "soundbytes.h"

TEST(SoundFormat, KnowsTheEndingsOfWhatItPlays) {
    EXPECT_TRUE(SoundFormat::hasSoundEnding(u"Song.OGG"));
    EXPECT_FALSE(SoundFormat::hasSoundEnding(u"song.mid"));
    EXPECT_TRUE(SoundFormat::searchPatterns().contains(QStringLiteral("*.opus")));
}

// A file is told by its first bytes. AIFF-C, the form most AIFF files are written in today, is AIFF; other
// forms of the same containers (an IFF picture, an AVI film) are no sound.
TEST(SoundFormat, TellsWavAndAiffByTheirFirstBytes) {
    const QByteArray wav = makeWav(10), aiff = makeAiff(10);
    const struct {
        const char* name;
        QByteArray head;
        SoundFormat::Kind kind;
    } cases[] = {
        {"WAV", wav, SoundFormat::Kind::Wav},
        {"AIFF", aiff, SoundFormat::Kind::Aiff},
        {"AIFF-C", QByteArray(aiff).replace(8, 4, "AIFC"), SoundFormat::Kind::Aiff},
        {"IFF picture", QByteArray(aiff).replace(8, 4, "ILBM"), SoundFormat::Kind::None},
        {"AVI film", QByteArray(wav).replace(8, 4, "AVI "), SoundFormat::Kind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoundFormat::sniff(c.head.first(SoundFormat::kHeadBytes)), c.kind);
    }
}
