/*
 * Validates an AIFF or AIFF-C file by walking its chunks for the first COMM and the first SSND,
 * then checks channels, sample size, rate and compression type against fixed limits. It builds a
 * new header in memory: FORM, a COMM holding only the fields read, and an SSND header with zero
 * offset and block size, sized for whole frames of the file's sample data. The caller streams that
 * header and then the file range at dataOffset.
 */
#include "platform/sound/aiffheader.h"

#include <QtEndian>
#include <algorithm>
#include <iterator>

namespace AiffHeader {

namespace {

using namespace CheckedHeader;

quint16 u16be(const char* p) { return qFromBigEndian<quint16>(p); }
quint32 u32be(const char* p) { return qFromBigEndian<quint32>(p); }

void append32be(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The sample rate of an AIFF file, an 80-bit extended float; 0 when it is not a whole number in reach.
quint32 extendedToRate(const char* p) {
    // The format is a 16-bit exponent biased by 16383, then a 64-bit mantissa with an explicit top
    // bit. For 44100 Hz the exponent field is 16398, so the exponent is 15; shifting the mantissa
    // right by 48 leaves its top 16 bits, 0xAC44 = 44100.
    const int exponent = int(u16be(p)) - 16383;  // the sign bit makes it far too large
    const quint64 mantissa = qFromBigEndian<quint64>(p + 2);
    // A rate needs an exponent from 0 to 31 to fit in 32 bits; a negative one means below 1 Hz.
    if (exponent < 0 || exponent > 31) return 0;
    return quint32(mantissa >> (63 - exponent));
}

}  // namespace

std::optional<CheckedHeader::Layout> check(int fd, qint64 fileSize) {
    char head[12];
    if (!readAt(fd, 0, head, 12)) return std::nullopt;
    const bool compressed = QByteArrayView(head + 8, 4) == "AIFC";
    QByteArray comm;
    qint64 dataOffset = -1, dataSize = 0;
    using CheckedHeader::Walk;
    const bool walked = CheckedHeader::walkChunks(fd, fileSize, true, [&](const CheckedHeader::Chunk& c) {
        if (c.id == "COMM" && comm.isEmpty()) {
            // 18 bytes, 22 and a compression name in AIFF-C; the mixer reads no further than the type.
            if (c.size < (compressed ? 22 : 18) || !c.inFile) return Walk::Fail;
            comm.resize(compressed ? 22 : 18);
            if (!readAt(fd, c.body, comm.data(), comm.size())) return Walk::Fail;
        } else if (c.id == "SSND" && dataOffset < 0) {
            char offset[4];
            if (c.size < 8 || !c.inFile || !readAt(fd, c.body, offset, 4)) return Walk::Fail;
            // The SSND body opens with a 4-byte offset and a 4-byte block size. The offset must
            // fit within the declared size, so the subtraction below cannot go negative.
            if (u32be(offset) > c.size - 8) return Walk::Fail;
            dataOffset = c.body + 8 + u32be(offset);
            dataSize = c.size - 8 - u32be(offset);
        }
        // The walk stops once both chunks are found, so later chunks are never read.
        return comm.isEmpty() || dataOffset < 0 ? Walk::Next : Walk::Stop;
    });
    if (!walked) return std::nullopt;
    if (comm.isEmpty() || dataOffset < 0) return std::nullopt;
    const quint16 channels = u16be(comm.constData());
    // COMM holds channels at byte 0, the frame count at 2, bits per sample at 6, the extended rate
    // at 8 and, in AIFF-C, the compression type at 18.
    const quint16 bits = u16be(comm.constData() + 6);
    const quint32 rate = extendedToRate(comm.constData() + 8);
    if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate) return std::nullopt;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && !(compressed && bits == 64))
        return std::nullopt;
    if (compressed) {
        static const char* const known[] = {"NONE", "sowt", "twos", "raw ", "fl32", "FL32",
                                            "fl64", "FL64", "alaw", "ALAW", "ulaw", "ULAW"};
        const QByteArrayView type(comm.constData() + 18, 4);
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return type == k; }))
            return std::nullopt;
        comm += QByteArray(2, '\0');  // an empty compression name, padded
    }

    CheckedHeader::Layout layout;
    const qint64 frameBytes = qint64(channels) * (bits / 8);
    // The cap keeps the FORM size below within 32 bits: with a 24-byte COMM it is 52 + dataSize,
    // at most 0xFFFFFF34.
    dataSize = std::min<qint64>(dataSize, 0xFFFFFF00);
    layout.dataOffset = dataOffset;
    // frameBytes is never zero, since channels and bits were checked above. For example, 2
    // channels of 24 bits give 6, so 1000 bytes become 996.
    layout.dataSize = dataSize - dataSize % frameBytes;
    layout.bytesPerSecond = qint64(rate) * frameBytes;
    layout.header = "FORM";
    append32be(layout.header, quint32(4 + 8 + comm.size() + 16 + layout.dataSize));
    layout.header += compressed ? "AIFCCOMM" : "AIFFCOMM";
    append32be(layout.header, quint32(comm.size()));
    layout.header += comm;
    layout.header += "SSND";
    append32be(layout.header, quint32(8 + layout.dataSize));
    // Offset and block size are both zero, because the samples follow directly after this header.
    append32be(layout.header, 0);
    append32be(layout.header, 0);
    return layout;
}

bool isAiff(QByteArrayView head) {
    return head.size() >= 12 && head.first(4) == "FORM" &&
           (head.sliced(8, 4) == "AIFF" || head.sliced(8, 4) == "AIFC");
}

}  // namespace AiffHeader
