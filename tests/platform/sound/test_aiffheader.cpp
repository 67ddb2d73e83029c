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

namespace {

// A 32-bit big-endian field of an AIFF file.
QByteArray put32BigEndian(QByteArray aiff, int at, quint32 v) {
    qToBigEndian(v, aiff.data() + at);
    return aiff;
}

// makeAiff's song as AIFF-C with the given encoding: COMM grows by the type and an empty name (24 bytes).
QByteArray asAifc(const QByteArray& song, const char* type) {
    QByteArray aifc = song;
    aifc.replace(8, 4, "AIFC");
    aifc.insert(38, QByteArray(type, 4) + QByteArray(2, '\0'));
    return put32BigEndian(aifc, 16, 24);
}

}  // namespace

// Every sample size the mixer reads is taken, old 8-bit sound effects too, and handed on in whole frames
// (it would play the bytes of a cut-off frame as a sample); of AIFF-C only the encodings it decodes.
TEST(AiffHeader, TakesWhatTheMixerDecodesInWholeFrames) {
    const QByteArray song = makeAiff(200);  // mono, 16 bits: 8,820 bytes of samples
    const qint64 samples = song.size() - 54;
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 dataSize;  // -1: refused
    } cases[] = {
        {"8 bits", putBigEndian(song, 26, 8), samples},
        {"24 bits", putBigEndian(song, 26, 24), samples},
        {"32 bits", putBigEndian(song, 26, 32), samples},
        {"12 bits", putBigEndian(song, 26, 12), -1},
        {"a byte of a frame after the last", put32BigEndian(song + "x", 42, quint32(8 + samples + 1)),
         samples},
        {"stereo, three bytes of a frame after the last",
         put32BigEndian(putBigEndian(song, 20, 2) + "xyz", 42, quint32(8 + samples + 3)), samples},
        {"AIFF-C, not compressed", asAifc(song, "NONE"), samples},
        {"AIFF-C, little-endian", asAifc(song, "sowt"), samples},
        {"AIFF-C, IMA ADPCM", asAifc(song, "ima4"), -1},
        {"AIFF-C, MACE", asAifc(song, "MAC3"), -1},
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
        // The header's own sample chunk says the same: its size is the offset and block size, then the data.
        EXPECT_EQ(qFromBigEndian<quint32>(layout->header.constData() + layout->header.size() - 12),
                  quint32(8 + c.dataSize));
    }
}
