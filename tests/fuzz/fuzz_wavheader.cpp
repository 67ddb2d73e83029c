// A WAV file's chunks, checked before the mixer reads them. Whatever the bytes, an accepted file's clean
// header must describe only what the mixer plays safely, its samples must lie within the file, and the clean
// file the mixer is shown must itself pass the check with the same header.
#include <unistd.h>

#include <QByteArray>
#include <QtEndian>

#include "fuzzcheck.h"
#include "platform/sound/wavheader.h"

namespace {

quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memoryFile(data, size);
    const auto layout = WavHeader::check(fd, qint64(size));
    ::close(fd);
    if (!layout) return 0;

    const QByteArray& h = layout->header;
    FUZZ_CHECK(layout->dataOffset >= 12 && layout->dataSize >= 0);
    FUZZ_CHECK(layout->dataOffset + layout->dataSize <= qint64(size));
    // RIFF, WAVE, "fmt " and its body, "data" and its size.
    FUZZ_CHECK(h.size() >= 44 && WavHeader::isWav(h) && h.sliced(12, 4) == "fmt ");
    const quint32 fmtSize = u32(h, 16);
    FUZZ_CHECK((fmtSize == 16 || fmtSize == 40) && h.size() == qsizetype(20 + fmtSize + 8));
    FUZZ_CHECK(h.sliced(20 + fmtSize, 4) == "data" && u32(h, 24 + fmtSize) == layout->dataSize);
    FUZZ_CHECK(u32(h, 4) == quint32(h.size() - 8 + layout->dataSize));
    const quint16 channels = u16(h, 22), blockAlign = u16(h, 32);
    const quint32 rate = u32(h, 24);
    FUZZ_CHECK(channels >= 1 && channels <= CheckedHeader::kMaxChannels);
    FUZZ_CHECK(rate >= CheckedHeader::kMinRate && rate <= CheckedHeader::kMaxRate);
    FUZZ_CHECK(blockAlign > 0 && blockAlign % channels == 0 && layout->dataSize % blockAlign == 0);
    FUZZ_CHECK(u32(h, 28) == rate * blockAlign && layout->bytesPerSecond == qint64(rate) * blockAlign);

    const QByteArray clean =
        h + QByteArray(reinterpret_cast<const char*>(data) + layout->dataOffset, qsizetype(layout->dataSize));
    const int cleanFd = memoryFile(reinterpret_cast<const uint8_t*>(clean.constData()), size_t(clean.size()));
    const auto again = WavHeader::check(cleanFd, clean.size());
    ::close(cleanFd);
    FUZZ_CHECK(again && again->header == h && again->dataOffset == h.size() &&
               again->dataSize == layout->dataSize);
    return 0;
}
