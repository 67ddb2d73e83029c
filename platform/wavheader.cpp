#include "platform/wavheader.h"

#include <unistd.h>

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace WavHeader {

namespace {

constexpr quint16 kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
// The 14 bytes after the format code in an extensible format's sub-format GUID.
constexpr char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
// Rates and channel counts the mixer converts sensibly; far outside them its resampler asks for huge buffers.
constexpr quint32 kMinRate = 1000, kMaxRate = 384000;
constexpr quint16 kMaxChannels = 8;

// Whole reads only: a short read (the file shrank) or a device that would block count as failure.
bool readAt(int fd, qint64 offset, char* out, qint64 size) {
    while (size > 0) {
        const ssize_t n = pread(fd, out, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += n;
        size -= n;
    }
    return true;
}

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

void append32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

bool bitsFit(quint16 code, quint16 bits) {
    switch (code) {
        case kPcm:
            return bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kFloat:
            return bits == 32 || bits == 64;
        case kALaw:
        case kMuLaw:
            return bits == 8;
        default:
            return false;  // compressed formats the mixer's WAV reader has no decoder for
    }
}

// The format chunk as the mixer will read it, or empty when it is not one the mixer plays safely.
QByteArray cleanFormat(QByteArray fmt) {
    if (fmt.size() < 16) return {};
    quint16 code = u16(fmt.constData());
    const quint16 channels = u16(fmt.constData() + 2);
    const quint32 rate = u32(fmt.constData() + 4);
    const quint16 blockAlign = u16(fmt.constData() + 12);
    const quint16 bits = u16(fmt.constData() + 14);
    qsizetype keep = 16;
    if (code == kExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID whose first two bytes are the real code.
        if (fmt.size() < 40 || u16(fmt.constData() + 16) < 22) return {};
        if (std::memcmp(fmt.constData() + 26, kGuidTail, 14) != 0) return {};
        code = u16(fmt.constData() + 24);
        keep = 40;
    }
    if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate) return {};
    if (!bitsFit(code, bits) || blockAlign != channels * (bits / 8)) return {};
    fmt.truncate(keep);
    // The average byte rate is only a hint in the file; make it true.
    qToLittleEndian<quint32>(rate * blockAlign, fmt.data() + 8);
    return fmt;
}

quint16 u16be(const char* p) { return qFromBigEndian<quint16>(p); }
quint32 u32be(const char* p) { return qFromBigEndian<quint32>(p); }

void append32be(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The sample rate of an AIFF file, an 80-bit extended float; 0 when it is not a whole number in reach.
quint32 extendedToRate(const char* p) {
    const int exponent = int(u16be(p)) - 16383;  // the sign bit makes it far too large
    const quint64 mantissa = qFromBigEndian<quint64>(p + 2);
    if (exponent < 0 || exponent > 31) return 0;
    return quint32(mantissa >> (63 - exponent));
}

std::optional<Layout> checkAiff(int fd, qint64 fileSize) {
    char head[12];
    if (!readAt(fd, 0, head, 12)) return std::nullopt;
    const bool compressed = QByteArrayView(head + 8, 4) == "AIFC";
    QByteArray comm;
    qint64 dataOffset = -1, dataSize = 0;
    qint64 pos = 12;
    while (pos + 8 <= fileSize && (comm.isEmpty() || dataOffset < 0)) {
        char chunk[8];
        if (!readAt(fd, pos, chunk, 8)) return std::nullopt;
        const qint64 body = pos + 8, size = u32be(chunk + 4);
        const bool inFile = size <= fileSize - body;
        const QByteArrayView id(chunk, 4);
        if (id == "COMM" && comm.isEmpty()) {
            // 18 bytes, 22 and a compression name in AIFF-C; the mixer reads no further than the type.
            if (size < (compressed ? 22 : 18) || !inFile) return std::nullopt;
            comm.resize(compressed ? 22 : 18);
            if (!readAt(fd, body, comm.data(), comm.size())) return std::nullopt;
        } else if (id == "SSND" && dataOffset < 0) {
            char offset[4];
            if (size < 8 || !inFile || !readAt(fd, body, offset, 4)) return std::nullopt;
            if (u32be(offset) > size - 8) return std::nullopt;
            dataOffset = body + 8 + u32be(offset);
            dataSize = size - 8 - u32be(offset);
        } else if (!inFile) {
            break;
        }
        pos = body + size + (size & 1);
    }
    if (comm.isEmpty() || dataOffset < 0) return std::nullopt;
    const quint16 channels = u16be(comm.constData());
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

    Layout layout;
    const qint64 frameBytes = qint64(channels) * (bits / 8);
    dataSize = std::min<qint64>(dataSize, 0xFFFFFF00);
    layout.dataOffset = dataOffset;
    layout.dataSize = dataSize - dataSize % frameBytes;
    layout.bytesPerSecond = qint64(rate) * frameBytes;
    layout.header = "FORM";
    append32be(layout.header, quint32(4 + 8 + comm.size() + 16 + layout.dataSize));
    layout.header += compressed ? "AIFCCOMM" : "AIFFCOMM";
    append32be(layout.header, quint32(comm.size()));
    layout.header += comm;
    layout.header += "SSND";
    append32be(layout.header, quint32(8 + layout.dataSize));
    append32be(layout.header, 0);
    append32be(layout.header, 0);
    return layout;
}

}  // namespace

bool isAiff(QByteArrayView head) {
    return head.size() >= 12 && head.first(4) == "FORM" &&
           (head.sliced(8, 4) == "AIFF" || head.sliced(8, 4) == "AIFC");
}

bool isWav(QByteArrayView head) {
    return head.size() >= 12 && head.first(4) == "RIFF" && head.sliced(8, 4) == "WAVE";
}

std::optional<Layout> check(int fd, qint64 fileSize) {
    char head[12];
    if (fileSize < 12 || !readAt(fd, 0, head, 12)) return std::nullopt;
    if (isAiff(QByteArrayView(head, 12))) return checkAiff(fd, fileSize);
    if (!isWav(QByteArrayView(head, 12))) return std::nullopt;

    QByteArray fmt;
    qint64 dataOffset = -1, dataSize = 0;
    // The RIFF size is often wrong in files that play elsewhere, so the walk goes by the file's real size.
    qint64 pos = 12;
    while (pos + 8 <= fileSize && (fmt.isEmpty() || dataOffset < 0)) {
        char chunk[8];
        if (!readAt(fd, pos, chunk, 8)) return std::nullopt;
        const qint64 body = pos + 8, size = u32(chunk + 4);
        const bool inFile = size <= fileSize - body;
        const QByteArrayView id(chunk, 4);
        if (id == "fmt " && fmt.isEmpty()) {
            // 40 bytes is the largest format the mixer reads; a bigger one only carries codec extras.
            if (size < 16 || !inFile) return std::nullopt;
            fmt.resize(std::min<qint64>(size, 40));
            if (!readAt(fd, body, fmt.data(), fmt.size())) return std::nullopt;
        } else if (id == "data" && dataOffset < 0) {
            if (!inFile) return std::nullopt;
            dataOffset = body;
            dataSize = size;
        } else if (!inFile) {
            break;  // nothing can follow a chunk that runs past the end
        }
        pos = body + size + (size & 1);
    }
    if (dataOffset < 0) return std::nullopt;
    fmt = cleanFormat(fmt);
    if (fmt.isEmpty()) return std::nullopt;

    Layout layout;
    const quint16 blockAlign = u16(fmt.constData() + 12);
    layout.dataOffset = dataOffset;
    // A cut-off last frame is not played; the cap keeps the RIFF size within 32 bits.
    dataSize = std::min<qint64>(dataSize, 0xFFFFFF00);
    layout.dataSize = dataSize - dataSize % blockAlign;
    layout.bytesPerSecond = qint64(u32(fmt.constData() + 8));
    layout.header = "RIFF";
    append32(layout.header, quint32(4 + 8 + fmt.size() + 8 + layout.dataSize));
    layout.header += "WAVEfmt ";
    append32(layout.header, quint32(fmt.size()));
    layout.header += fmt;
    layout.header += "data";
    append32(layout.header, quint32(layout.dataSize));
    return layout;
}

}  // namespace WavHeader
