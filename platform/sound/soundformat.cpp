#include "platform/sound/soundformat.h"

#include <QStringTokenizer>
#include <algorithm>

#include "platform/sound/aiffheader.h"
#include "platform/sound/ffmpeglibrary.h"
#include "platform/sound/sdllibrary.h"
#include "platform/sound/soundformattable.h"
#include "platform/sound/wavheader.h"

using SdlLibrary::sdl;

namespace SoundFormat {

namespace {

bool startsWith(QByteArrayView head, qsizetype at, QByteArrayView magic) {
    return head.size() >= at + magic.size() && head.sliced(at, magic.size()) == magic;
}

// An Ogg stream whose first page holds one packet, the codec's identification header, after a segment table
// that is one byte long for it.
bool isOggOf(QByteArrayView head, QByteArrayView codec) {
    return startsWith(head, 0, "OggS") && head.size() > 26 && quint8(head[26]) == 1 &&
           startsWith(head, 28, codec);
}
bool isVorbis(QByteArrayView head) { return isOggOf(head, "\x01vorbis"); }
bool isOpus(QByteArrayView head) { return isOggOf(head, "OpusHead"); }

bool isFlac(QByteArrayView head) { return startsWith(head, 0, "fLaC"); }

// An MPEG audio frame header: sync bits, a version and layer that exist, a bit rate and sample rate that do.
bool isMpegFrame(QByteArrayView head) {
    if (head.size() < 4) return false;
    const auto b1 = quint8(head[1]), b2 = quint8(head[2]);
    if (quint8(head[0]) != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    const int version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3;
    const int bitrate = b2 >> 4, rate = (b2 >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
}
// Tags first, or straight into the first frame.
bool isMp3(QByteArrayView head) { return startsWith(head, 0, "ID3") || isMpegFrame(head); }

// An ISO media file (MP4) whose main brand is one of songs and recordings; pictures (HEIC, AVIF) have others.
bool isMp4Audio(QByteArrayView head) {
    if (!startsWith(head, 4, "ftyp") || head.size() < 12) return false;
    static constexpr const char* kBrands[] = {"M4A ", "M4B ", "M4P ", "mp41", "mp42", "isom",
                                              "iso2", "iso5", "iso6", "dash", "3gp4", "3gp5"};
    const QByteArrayView brand = head.sliced(8, 4);
    return std::any_of(std::begin(kBrands), std::end(kBrands), [&](const char* b) { return brand == b; });
}

// Raw AAC: an ADTS header, the same sync bits as MPEG audio but layer 0, and a sample rate that exists.
bool isAdtsFrame(QByteArrayView head) {
    if (head.size() < 7) return false;
    const auto b1 = quint8(head[1]), b2 = quint8(head[2]);
    return quint8(head[0]) == 0xFF && (b1 & 0xF6) == 0xF0 && ((b2 >> 2) & 0x0F) < 13;
}

// MP3 before MP4: a file that starts with ID3 tags is the mixer's, whatever follows. WAV and AIFF are read by
// the mixer's own WAV reader, and so are the songs FFmpeg decodes into a WAV stream.
constexpr Format kFormats[] = {
    {Kind::Wav, "wav", WavHeader::isWav, Feed::CheckedHeader, WavHeader::check, MUS_WAV, 0},
    {Kind::Aiff, "aif aiff", AiffHeader::isAiff, Feed::CheckedHeader, AiffHeader::check, MUS_WAV, 0},
    {Kind::Vorbis, "ogg oga", isVorbis, Feed::File, nullptr, MUS_OGG, MIX_INIT_OGG},
    {Kind::Opus, "opus", isOpus, Feed::File, nullptr, MUS_OPUS, MIX_INIT_OPUS},
    {Kind::Flac, "flac", isFlac, Feed::File, nullptr, MUS_FLAC, MIX_INIT_FLAC},
    {Kind::Mp3, "mp3 mpga", isMp3, Feed::File, nullptr, MUS_MP3, MIX_INIT_MP3},
    {Kind::Mp4, "m4a m4b", isMp4Audio, Feed::Ffmpeg, nullptr, MUS_WAV, 0},
    {Kind::Aac, "aac", isAdtsFrame, Feed::Ffmpeg, nullptr, MUS_WAV, 0},
};

auto endingsOf(const Format& format) { return QLatin1String(format.endings).tokenize(QLatin1Char(' ')); }

}  // namespace

std::span<const Format> formats() { return kFormats; }

const Format* formatOf(Kind kind) {
    for (const Format& format : kFormats)
        if (format.kind == kind) return &format;
    return nullptr;
}

Kind sniff(QByteArrayView head) {
    for (const Format& format : kFormats)
        if (format.hasSignature(head)) return format.kind;
    return Kind::None;
}

bool isDecodable(Kind kind) {
    // Mix_Init loads the decoder libraries and says which it has; no sound device is needed for that.
    static const int loaded = [] {
        if (!SdlLibrary::api()) return -1;  // no SDL: nothing plays
        sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        int wanted = 0;
        for (const Format& format : kFormats) wanted |= format.mixerDecoder;
        return sdl().Mix_Init(wanted);
    }();
    const Format* format = formatOf(kind);
    if (loaded < 0 || !format) return false;
    if (format->feed == Feed::Ffmpeg) return FfmpegLibrary::api() != nullptr;
    return (loaded & format->mixerDecoder) == format->mixerDecoder;
}

QStringList searchPatterns() {
    QStringList patterns;
    for (const Format& format : kFormats) {
        if (!isDecodable(format.kind)) continue;
        for (const QLatin1String ending : endingsOf(format)) patterns.append(QStringLiteral("*.") + ending);
    }
    return patterns;
}

bool hasSoundEnding(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QStringView ending = fileName.sliced(dot + 1);
    for (const Format& format : kFormats) {
        for (const QLatin1String e : endingsOf(format)) {
            if (ending.compare(e, Qt::CaseInsensitive) == 0) return isDecodable(format.kind);
        }
    }
    return false;
}

}  // namespace SoundFormat
