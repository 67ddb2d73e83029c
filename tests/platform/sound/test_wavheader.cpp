#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "platform/sound/wavheader.h"
#include "soundbytes.h"
#include "testutils.h"

namespace {

// The check of a file holding bytes, run on the open file as the sound service runs it.
std::optional<CheckedHeader::Layout> checked(const QByteArray& bytes) {
    SandBox box;
    writeFile(box.file("sound.wav"), bytes);
    const int fd = open(QFile::encodeName(box.file("sound.wav")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto layout = WavHeader::check(fd, bytes.size());
    close(fd);
    return layout;
}

}  // namespace

// A well-made file gives the mixer its own header back and its samples, nothing else.
TEST(WavHeader, AWellMadeFileKeepsItsHeader) {
    const QByteArray ding = makeWav(200);
    const auto layout = checked(ding);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->header, ding.left(44));
    EXPECT_EQ(layout->dataOffset, 44);
    EXPECT_EQ(layout->dataSize, ding.size() - 44);
    EXPECT_EQ(layout->bytesPerSecond, 22050 * 2);
}

// The mixer divides by the channel count; a format of no channels whose block size agrees with it (0 bytes a
// frame) would also have the count of whole frames divide by 0.
TEST(WavHeader, RefusesFormatsWithoutChannels) {
    const QByteArray ding = makeWav(200);
    const QByteArray emptyFrames = put16(put16(ding, 22, 0), 32, 0);
    const QByteArray extensible = put16(put16(extensibleFmtOf(ding), 2, 0), 12, 0);  // no channels, no frame
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"0 channels, block align 2", put16(ding, 22, 0)},
        {"0 channels, block align 0", emptyFrames},
        {"0 channels of 32-bit floats, block align 0", put16(put16(emptyFrames, 20, 3), 34, 32)},
        {"0 channels, extensible, block align 0",
         riff(chunk("fmt ", extensible) + chunk("data", dataOf(ding)))},
        {"9 channels", put16(put16(ding, 22, 9), 32, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(checked(c.bytes));
    }
}
