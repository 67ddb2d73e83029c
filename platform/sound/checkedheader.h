#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>
#include <cerrno>

// What a header check hands the mixer for a file whose header it trusts no further than it has read:
// SDL2_mixer's readers believe the header (a format chunk with 0 channels divides by zero, a huge chunk size
// makes it allocate gigabytes). So the mixer is only ever shown a clean copy of the header, followed by the
// file's own sample data and nothing else of the file.
namespace CheckedHeader {

struct Layout {
    QByteArray header;      // what the mixer reads before the samples
    qint64 dataOffset = 0;  // where the samples start in the file
    qint64 dataSize = 0;    // whole sample frames only
    qint64 bytesPerSecond = 0;
};

// Rates and channel counts the mixer converts sensibly; far outside them its resampler asks for huge buffers.
constexpr quint32 kMinRate = 1000, kMaxRate = 384000;
constexpr quint16 kMaxChannels = 8;

// Whole reads through pread, so the caller's file offset is left alone: a short read (the file shrank) or a
// device that would block count as failure.
inline bool readAt(int fd, qint64 offset, char* out, qint64 size) {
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

// One chunk of a RIFF (WAV) or IFF (AIFF) file: its four-letter id, where its body starts, the size it
// declares, and whether a body of that size lies within the file.
struct Chunk {
    QByteArrayView id;
    qint64 body = 0;
    qint64 size = 0;
    bool inFile = false;
};
enum class Walk { Next, Stop, Fail };

// Hands visit each chunk after the 12-byte file header, until it answers Stop or Fail. The walk goes by the
// file's real size, as the container's own size is often wrong in files that play elsewhere, and ends after a
// chunk that runs past the end of the file, since nothing can follow it. Sizes are big-endian in IFF. False
// when a read failed or visit answered Fail.
template <typename Visit>
bool walkChunks(int fd, qint64 fileSize, bool bigEndian, Visit visit) {
    for (qint64 pos = 12; pos + 8 <= fileSize;) {
        char head[8];
        if (!readAt(fd, pos, head, 8)) return false;
        const qint64 size =
            bigEndian ? qFromBigEndian<quint32>(head + 4) : qFromLittleEndian<quint32>(head + 4);
        const Chunk chunk{QByteArrayView(head, 4), pos + 8, size, size <= fileSize - (pos + 8)};
        switch (visit(chunk)) {
            case Walk::Fail:
                return false;
            case Walk::Stop:
                return true;
            case Walk::Next:
                break;
        }
        if (!chunk.inFile) return true;
        pos = chunk.body + size + (size & 1);
    }
    return true;
}

}  // namespace CheckedHeader
