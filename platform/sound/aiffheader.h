#pragma once

#include <QByteArrayView>
#include <optional>

#include "platform/sound/checkedheader.h"

// Checks an AIFF or AIFF-C file's chunks before the mixer sees it (SDL2_mixer reads both with its WAV code,
// and trusts their headers as much), and gives the mixer a clean header: FORM, COMM, the SSND chunk's header.
namespace AiffHeader {

// Whether the first bytes of a file say FORM/AIFF or FORM/AIFC (at least 12 of them are needed).
bool isAiff(QByteArrayView head);

// nullopt: not an AIFF the mixer can play safely.
std::optional<CheckedHeader::Layout> check(int fd, qint64 fileSize);

}  // namespace AiffHeader
