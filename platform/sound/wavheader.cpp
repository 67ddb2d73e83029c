#include "platform/sound/wavheader.h"

#include <unistd.h>

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sound/checkedheader.h"

namespace WavHeader {

namespace {

using namespace CheckedHeader;

constexpr quint16 kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
// The 14 bytes after the format code in an extensible format's sub-format GUID.
constexpr char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";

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

}  // namespace

bool isWav(QByteArrayView head) {
    return head.size() >= 12 && head.first(4) == "RIFF" && head.sliced(8, 4) == "WAVE";
}

std::optional<CheckedHeader::Layout> check(int fd, qint64 fileSize) {
    char head[12];
    if (fileSize < 12 || !readAt(fd, 0, head, 12)) return std::nullopt;
    if (!isWav(QByteArrayView(head, 12))) return std::nullopt;

    QByteArray fmt;
    qint64 dataOffset = -1, dataSize = 0;
    using CheckedHeader::Walk;
    const bool walked = CheckedHeader::walkChunks(fd, fileSize, false, [&](const CheckedHeader::Chunk& c) {
        if (c.id == "fmt " && fmt.isEmpty()) {
            // 40 bytes is the largest format the mixer reads; a bigger one only carries codec extras.
            if (c.size < 16 || !c.inFile) return Walk::Fail;
            fmt.resize(std::min<qint64>(c.size, 40));
            if (!readAt(fd, c.body, fmt.data(), fmt.size())) return Walk::Fail;
        } else if (c.id == "data" && dataOffset < 0) {
            if (!c.inFile) return Walk::Fail;
            dataOffset = c.body;
            dataSize = c.size;
        }
        return fmt.isEmpty() || dataOffset < 0 ? Walk::Next : Walk::Stop;
    });
    if (!walked) return std::nullopt;
    if (dataOffset < 0) return std::nullopt;
    fmt = cleanFormat(fmt);
    if (fmt.isEmpty()) return std::nullopt;

    CheckedHeader::Layout layout;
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
