#include "platform/sound/soundformat.h"

#include <algorithm>
#include <array>

#include "platform/sound/aiffheader.h"
#include "platform/sound/ffmpeglibrary.h"
#include "platform/sound/sdllibrary.h"
#include "platform/sound/wavheader.h"

using SdlLibrary::sdl;

namespace SoundFormat {

namespace {

bool startsWith(QByteArrayView head, qsizetype at, QByteArrayView magic) {
    return head.size() >= at + magic.size() && head.sliced(at, magic.size()) == magic;
}

// An MPEG audio frame header: sync bits, a version and layer that exist, a bit rate and sample rate that do.
bool isMpegFrame(QByteArrayView head) {
    if (head.size() < 4) return false;
    const auto b1 = quint8(head[1]), b2 = quint8(head[2]);
    if (quint8(head[0]) != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    const int version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3;
    const int bitrate = b2 >> 4, rate = (b2 >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
}

// Raw AAC: an ADTS header, the same sync bits as MPEG audio but layer 0, and a sample rate that exists.
bool isAdtsFrame(QByteArrayView head) {
    if (head.size() < 7) return false;
    const auto b1 = quint8(head[1]), b2 = quint8(head[2]);
    return quint8(head[0]) == 0xFF && (b1 & 0xF6) == 0xF0 && ((b2 >> 2) & 0x0F) < 13;
}

// An ISO media file (MP4) whose main brand is one of songs and recordings; pictures (HEIC, AVIF) have others.
bool isMp4Audio(QByteArrayView head) {
    if (!startsWith(head, 4, "ftyp") || head.size() < 12) return false;
    static constexpr const char* kBrands[] = {"M4A ", "M4B ", "M4P ", "mp41", "mp42", "isom",
                                              "iso2", "iso5", "iso6", "dash", "3gp4", "3gp5"};
    const QByteArrayView brand = head.sliced(8, 4);
    return std::any_of(std::begin(kBrands), std::end(kBrands), [&](const char* b) { return brand == b; });
}

struct Ending {
    const char* text;
    Kind kind;
};
constexpr std::array<Ending, 12> kEndings{{{"wav", Kind::Wav},
                                           {"aif", Kind::Aiff},
                                           {"aiff", Kind::Aiff},
                                           {"ogg", Kind::Vorbis},
                                           {"oga", Kind::Vorbis},
                                           {"opus", Kind::Opus},
                                           {"flac", Kind::Flac},
                                           {"mp3", Kind::Mp3},
                                           {"mpga", Kind::Mp3},
                                           {"m4a", Kind::Mp4},
                                           {"m4b", Kind::Mp4},
                                           {"aac", Kind::Aac}}};

}  // namespace

Kind sniff(QByteArrayView head) {
    if (WavHeader::isWav(head)) return Kind::Wav;
    if (AiffHeader::isAiff(head)) return Kind::Aiff;
    if (startsWith(head, 0, "fLaC")) return Kind::Flac;
    if (startsWith(head, 0, "OggS")) {
        // The first page holds one packet, the codec's identification header, after a segment table that
        // is one byte long for it.
        if (head.size() > 26 && quint8(head[26]) == 1) {
            if (startsWith(head, 28, "\x01vorbis")) return Kind::Vorbis;
            if (startsWith(head, 28, "OpusHead")) return Kind::Opus;
        }
        return Kind::None;
    }
    if (startsWith(head, 0, "ID3") || isMpegFrame(head)) return Kind::Mp3;
    if (isMp4Audio(head)) return Kind::Mp4;
    if (isAdtsFrame(head)) return Kind::Aac;
    return Kind::None;
}

bool isDecodable(Kind kind) {
    // Mix_Init loads the decoder libraries and says which it has; no sound device is needed for that.
    static const int loaded = [] {
        if (!SdlLibrary::api()) return -1;  // no SDL: nothing plays
        sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return sdl().Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS | MIX_INIT_FLAC | MIX_INIT_MP3);
    }();
    if (loaded < 0) return false;
    switch (kind) {
        case Kind::Wav:
        case Kind::Aiff:
            return true;
        case Kind::Vorbis:
            return loaded & MIX_INIT_OGG;
        case Kind::Opus:
            return loaded & MIX_INIT_OPUS;
        case Kind::Flac:
            return loaded & MIX_INIT_FLAC;
        case Kind::Mp3:
            return loaded & MIX_INIT_MP3;
        case Kind::Mp4:
        case Kind::Aac:
            return FfmpegLibrary::api() != nullptr;
        case Kind::None:
            break;
    }
    return false;
}

QStringList searchPatterns() {
    QStringList patterns;
    for (const Ending& e : kEndings) {
        if (isDecodable(e.kind)) patterns.append(QStringLiteral("*.") + QLatin1String(e.text));
    }
    return patterns;
}

bool hasSoundEnding(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QStringView ending = fileName.sliced(dot + 1);
    for (const Ending& e : kEndings) {
        if (ending.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0) return isDecodable(e.kind);
    }
    return false;
}

}  // namespace SoundFormat
