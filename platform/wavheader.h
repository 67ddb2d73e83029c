#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Checks a RIFF/WAVE file's chunks (or an AIFF file's, which SDL2_mixer reads with the same code) before the
// mixer sees it. SDL2_mixer trusts the header: a format chunk
// with 0 channels divides by zero, a sample-loop chunk can loop forever or be read past its end, a huge chunk
// size makes it allocate gigabytes. So the mixer is only ever shown a clean copy of the header (RIFF, one
// format chunk, the data chunk's header) followed by the file's own sample data, and nothing else of the
// file.
namespace WavHeader {

struct Layout {
    QByteArray header;      // what the mixer reads before the samples: RIFF, "fmt ", "data" and its size
    qint64 dataOffset = 0;  // where the samples start in the file
    qint64 dataSize = 0;    // whole sample frames only
    qint64 bytesPerSecond = 0;
};

// Whether the first bytes of a file say RIFF/WAVE, or FORM/AIFF or AIFC (at least 12 of them are needed).
bool isWav(QByteArrayView head);
bool isAiff(QByteArrayView head);

// Reads through pread, so the caller's file offset is left alone. nullopt: not a WAV the mixer can play
// safely (a missing or malformed format or data chunk, a format the mixer has no decoder for, data beyond the
// file).
std::optional<Layout> check(int fd, qint64 fileSize);

}  // namespace WavHeader
