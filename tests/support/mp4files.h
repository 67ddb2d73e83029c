#pragma once

#include <QByteArray>

// Songs in the formats FFmpeg plays for the programs, encoded by FFmpeg at test time: a stereo sine tone of
// the given length in an M4A file (AAC or ALAC) or as raw AAC (ADTS).
enum class Mp4Sound { Aac, Alac, Adts };
QByteArray makeMp4Sound(Mp4Sound format, int milliseconds, int frequency = 440);
