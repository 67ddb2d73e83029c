#pragma once

#include <SDL2/SDL_mixer.h>

#include <QByteArrayView>
#include <optional>
#include <span>

#include "platform/sound/checkedheader.h"
#include "platform/sound/soundformat.h"

// The table of sound formats behind soundformat.h (its rows are in soundformat.cpp): the search patterns, the
// sniffing and the back end's choice of reader all read it. Apart from soundformat.h, since it speaks
// SDL2_mixer's types, which only this library's own files see. A new format is a row, and a file of its own
// when a library decodes it.
namespace SoundFormat {

// How a file of the format reaches the mixer.
enum class Feed {
    CheckedHeader,  // a clean copy of its header, which checkHeader reads, then its samples
    File,           // as it is, to the mixer's decoder for musicType
    Ffmpeg,         // decoded by FFmpeg into a WAV stream (decodedstream)
};

struct Format {
    Kind kind;
    // File name endings, space-separated: "aif aiff".
    const char* endings;
    // Whether a file's first bytes (up to kHeadBytes of them) are this format's.
    bool (*hasSignature)(QByteArrayView head);
    Feed feed;
    // Feed::CheckedHeader: the header check, nullopt for a file the mixer must not be shown.
    std::optional<CheckedHeader::Layout> (*checkHeader)(int fd, qint64 fileSize);
    // The mixer's reader for what it is handed; never left to the mixer to guess.
    Mix_MusicType musicType;
    // The Mix_Init flag of the decoder library the mixer needs for it; 0 for the readers it always has.
    int mixerDecoder;
};

// The table, in the order signatures are tried.
std::span<const Format> formats();

// The row of a kind; nullptr for Kind::None.
const Format* formatOf(Kind kind);

}  // namespace SoundFormat
