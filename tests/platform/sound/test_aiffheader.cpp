#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "platform/sound/aiffheader.h"
#include "soundbytes.h"
#include "testutils.h"

namespace {

// The check of a file holding bytes, run on the open file as the sound service runs it.
std::optional<CheckedHeader::Layout> checked(const QByteArray& bytes) {
    SandBox box;
    writeFile(box.file("sound.aif"), bytes);
    const int fd = open(QFile::encodeName(box.file("sound.aif")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto layout = AiffHeader::check(fd, bytes.size());
    close(fd);
    return layout;
}

}  // namespace

// A well-made file gives the mixer its own header back and its samples, nothing else.
TEST(AiffHeader, AWellMadeFileKeepsItsHeader) {
    const QByteArray song = makeAiff(200);
    const auto layout = checked(song);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->header, song.left(54));
    EXPECT_EQ(layout->dataOffset, 54);
    EXPECT_EQ(layout->dataSize, song.size() - 54);
    EXPECT_EQ(layout->bytesPerSecond, 22050 * 2);
}

// A frame is the channels times the sample's bytes: with no channels the count of whole frames would divide
// by 0, as would the mixer.
TEST(AiffHeader, RefusesWhatTheMixerWouldDivideBy) {
    const QByteArray song = makeAiff(200);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"0 channels", putBigEndian(song, 20, 0)},
        {"9 channels", putBigEndian(song, 20, 9)},
        {"0 bits", putBigEndian(song, 26, 0)},
        {"rate 0", putBigEndian(putBigEndian(song, 28, 0), 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(checked(c.bytes));
    }
}
