#pragma once

#include <QByteArrayView>
#include <optional>

#include "platform/sound/checkedheader.h"

// Checks a RIFF/WAVE file's chunks before the mixer sees it, and gives the mixer a clean header: RIFF, one
// format chunk, the data chunk's header.
namespace WavHeader {

// Whether the first bytes of a file say RIFF/WAVE (at least 12 of them are needed).
bool isWav(QByteArrayView head);

// nullopt: not a WAV the mixer can play safely (a missing or malformed format or data chunk, a format the
// mixer has no decoder for, data beyond the file).
std::optional<CheckedHeader::Layout> check(int fd, qint64 fileSize);

}  // namespace WavHeader
