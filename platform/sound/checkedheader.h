#pragma once

#include <unistd.h>

#include <QByteArray>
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

}  // namespace CheckedHeader
