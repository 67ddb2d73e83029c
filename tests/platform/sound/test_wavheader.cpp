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

// The mixer is handed whole frames only (it would play the bytes of a cut-off frame as a sample), at every
// rate it converts sensibly, up to 384 kHz recordings; a block size that disagrees with the channels and bits
// would have it read samples out of step, which is noise, and a file without samples has none to hand on.
TEST(WavHeader, HandsOnWholeFramesAtTheRatesTheMixerConverts) {
    const QByteArray ding = makeWav(200);  // mono, 16 bits, 22,050 Hz
    const QByteArray fmt = fmtOf(ding), samples = ding.mid(44);
    const QByteArray stereo = put16(put16(fmt, 8 + 2, 2), 8 + 12, 4);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 dataSize;  // -1: refused
    } cases[] = {
        {"a byte of a frame after the last", riff(fmt + chunk("data", samples + "x")), samples.size()},
        {"three bytes of a stereo frame", riff(stereo + chunk("data", samples + "xyz")), samples.size()},
        {"1,000 Hz", put32(ding, 24, 1000), samples.size()},
        {"384 kHz", put32(ding, 24, 384000), samples.size()},
        {"999 Hz", put32(ding, 24, 999), -1},
        {"384,001 Hz", put32(ding, 24, 384001), -1},
        {"block align 4 for mono 16 bits", put16(ding, 32, 4), -1},
        {"block align 2 for stereo 16 bits", riff(put16(stereo, 8 + 12, 2) + chunk("data", samples)), -1},
        {"no samples", riff(fmt), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = checked(c.bytes);
        if (c.dataSize < 0) {
            EXPECT_FALSE(layout);
            continue;
        }
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->dataSize, c.dataSize);
        // The header's own data size says the same.
        EXPECT_EQ(qFromLittleEndian<quint32>(layout->header.constData() + layout->header.size() - 4),
                  quint32(c.dataSize));
    }
}
