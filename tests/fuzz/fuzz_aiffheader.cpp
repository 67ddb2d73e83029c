// An AIFF or AIFF-C file's chunks, checked before the mixer reads them. Whatever the bytes, an accepted
// file's clean header must describe only what the mixer plays safely, its samples must lie within the file,
// and the clean file the mixer is shown must itself pass the check with the same header.
#include <unistd.h>

#include <QByteArray>
#include <QtEndian>

#include "fuzzcheck.h"
#include "platform/sound/aiffheader.h"

namespace {

quint16 u16(const QByteArray& b, int at) { return qFromBigEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, int at) { return qFromBigEndian<quint32>(b.constData() + at); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memoryFile(data, size);
    const auto layout = AiffHeader::check(fd, qint64(size));
    ::close(fd);
    if (!layout) return 0;

    const QByteArray& h = layout->header;
    FUZZ_CHECK(layout->dataOffset >= 12 && layout->dataSize >= 0);
    FUZZ_CHECK(layout->dataOffset + layout->dataSize <= qint64(size));
    // FORM, AIFF or AIFC, COMM and its body, then SSND with its offset and block size.
    FUZZ_CHECK(h.size() >= 20 && AiffHeader::isAiff(h) && h.sliced(12, 4) == "COMM");
    const quint32 commSize = u32(h, 16);
    FUZZ_CHECK((commSize == 18 || commSize == 24) && h.size() == qsizetype(20 + commSize + 16));
    FUZZ_CHECK((commSize == 24) == (h.sliced(8, 4) == "AIFC"));
    FUZZ_CHECK(h.sliced(20 + commSize, 4) == "SSND" && u32(h, 24 + commSize) == 8 + layout->dataSize);
    FUZZ_CHECK(u32(h, 4) == quint32(h.size() - 8 + layout->dataSize));
    const quint16 channels = u16(h, 20), bits = u16(h, 26);
    FUZZ_CHECK(channels >= 1 && channels <= CheckedHeader::kMaxChannels && bits >= 8 && bits % 8 == 0);
    const qint64 frameBytes = qint64(channels) * (bits / 8);
    FUZZ_CHECK(layout->dataSize % frameBytes == 0);
    const qint64 rate = layout->bytesPerSecond / frameBytes;
    FUZZ_CHECK(layout->bytesPerSecond % frameBytes == 0);
    FUZZ_CHECK(rate >= CheckedHeader::kMinRate && rate <= CheckedHeader::kMaxRate);

    const QByteArray clean =
        h + QByteArray(reinterpret_cast<const char*>(data) + layout->dataOffset, qsizetype(layout->dataSize));
    const int cleanFd = memoryFile(reinterpret_cast<const uint8_t*>(clean.constData()), size_t(clean.size()));
    const auto again = AiffHeader::check(cleanFd, clean.size());
    ::close(cleanFd);
    FUZZ_CHECK(again && again->header == h && again->dataOffset == h.size() &&
               again->dataSize == layout->dataSize);
    return 0;
}
