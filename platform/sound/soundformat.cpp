#include "platform/sound/soundformat.h"

#include <array>

#include "platform/sound/aiffheader.h"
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

struct Ending {
    const char* text;
    Kind kind;
};
constexpr std::array<Ending, 9> kEndings{{{"wav", Kind::Wav},
                                          {"aif", Kind::Aiff},
                                          {"aiff", Kind::Aiff},
                                          {"ogg", Kind::Vorbis},
                                          {"oga", Kind::Vorbis},
                                          {"opus", Kind::Opus},
                                          {"flac", Kind::Flac},
                                          {"mp3", Kind::Mp3},
                                          {"mpga", Kind::Mp3}}};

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
