#pragma once

#include <QByteArrayView>
#include <QStringList>

// The sound formats the programs play, told apart by a file's first bytes, never by its name: a decoder
// picked by name or guessed by the mixer can be one that never ends (a MIDI file with no notes, looped, spins
// the audio thread for good). WAV and AIFF (headers checked before the mixer reads them), Ogg Vorbis, Opus,
// FLAC and MP3 through SDL2_mixer, M4A/MP4 audio (AAC, ALAC) and raw AAC through FFmpeg; MIDI, tracker
// modules and anything else are refused.
namespace SoundFormat {

// Each kind is a row of the table (soundformattable.h), which says how it is told apart and decoded.
enum class Kind { None, Wav, Aiff, Vorbis, Opus, Flac, Mp3, Mp4, Aac };

// How many first bytes sniff() needs to tell every kind apart.
constexpr qsizetype kHeadBytes = 64;

// The kind the first bytes of a file announce; None for anything the programs do not play.
Kind sniff(QByteArrayView head);

// Whether this build's mixer has the decoder for a kind (asked once, without a sound device).
bool isDecodable(Kind kind);

// File name endings of the formats the programs play, as search patterns: "*.wav", "*.ogg", ...
QStringList searchPatterns();
// Whether a file name ends like a sound the programs play ("wav", "OGG", ...).
bool hasSoundEnding(QStringView fileName);

}  // namespace SoundFormat
