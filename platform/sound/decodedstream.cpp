#include "platform/sound/decodedstream.h"

#include <unistd.h>

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/sound/ffmpeglibrary.h"
#include "platform/sound/sdllibrary.h"

using SdlLibrary::sdl;

namespace DecodedStream {

namespace {

constexpr int kRate = 44100, kChannels = 2, kFrameBytes = 4;
constexpr qint64 kHeaderBytes = 44;
// The most a WAV's data chunk can hold, whole frames: about six and three-quarter hours.
constexpr qint64 kMostData = (qint64(UINT32_MAX) - 36) / kFrameBytes * kFrameBytes;
constexpr qint64 kIoBufferBytes = 64 * 1024;
// What reading the container's headers may cost, and how long opening and each read may take at most.
constexpr int kProbeBytes = 5 << 20;
constexpr auto kOpenLimit = std::chrono::seconds(2);
constexpr auto kReadLimit = std::chrono::milliseconds(500);
// Packets read in a row that give no sound: past this, the rest of the file is no song.
constexpr int kPacketsWithoutSound = 256;
// Sample rates a song can hold. A header that claims more (a broken APC file claimed 1.3 GHz) made the
// resampler's set-up build its filters for 10 s and 2 GB; one far below makes each frame's room huge.
constexpr int kLowestRate = 1000, kHighestRate = 768000;

QByteArray wavHeader(qint64 dataBytes) {
    QByteArray header(kHeaderBytes, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(36 + dataBytes), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);  // PCM
    qToLittleEndian<quint16>(kChannels, h + 22);
    qToLittleEndian<quint32>(kRate, h + 24);
    qToLittleEndian<quint32>(kRate * kFrameBytes, h + 28);
    qToLittleEndian<quint16>(kFrameBytes, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(dataBytes), h + 40);
    return header;
}

class Decoder {
public:
    Decoder(const FfmpegLibrary::Api& ff, int fd, qint64 size) : ff(ff), m_fd(fd), m_fileSize(size) {}
    ~Decoder() {
        ff.av_packet_free(&m_packet);
        ff.av_frame_free(&m_frame);
        ff.swr_free(&m_resampler);
        ff.avcodec_free_context(&m_codec);
        ff.avformat_close_input(&m_format);
        if (m_io) {
            ff.av_free(m_io->buffer);
            ff.avio_context_free(&m_io);
        }
        ::close(m_fd);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool open();
    qint64 size() const { return kHeaderBytes + m_dataBytes; }
    qint64 pos = 0;
    // Copies up to n bytes of the WAV file from pos on; fewer only at the song's end.
    qint64 read(char* out, qint64 n);

private:
    static int readFile(void* self, uint8_t* buffer, int size);
    static int64_t seekFile(void* self, int64_t offset, int whence);
    static int interrupted(void* self);

    bool makeResampler(const AVFrame& frame);
    bool decodeMore();
    bool restart();

    const FfmpegLibrary::Api& ff;
    int m_fd;
    qint64 m_fileSize;
    qint64 m_filePos = 0;
    std::chrono::steady_clock::time_point m_deadline;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    // What the resampler was made for; a frame of another kind needs a new one.
    int m_inRate = 0, m_inFormat = -1;
    AVChannelLayout m_inLayout{};
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    bool m_draining = false;
    qint64 m_dataBytes = 0;
    QByteArray m_header;
    // Sound decoded and not yet read past, and where it starts in the data chunk.
    QByteArray m_pcm;
    qint64 m_pcmStart = 0;
};

int Decoder::readFile(void* self, uint8_t* buffer, int size) {
    auto* d = static_cast<Decoder*>(self);
    ssize_t n;
    do {
        n = ::pread(d->m_fd, buffer, size_t(size), d->m_filePos);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return AVERROR_EOF;
    d->m_filePos += n;
    return int(n);
}

int64_t Decoder::seekFile(void* self, int64_t offset, int whence) {
    auto* d = static_cast<Decoder*>(self);
    if (whence & AVSEEK_SIZE) return d->m_fileSize;
    whence &= ~AVSEEK_FORCE;
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? d->m_filePos : d->m_fileSize;
    if (offset < -base || base + offset > d->m_fileSize) return -1;
    d->m_filePos = base + offset;
    return d->m_filePos;
}

int Decoder::interrupted(void* self) {
    return std::chrono::steady_clock::now() > static_cast<Decoder*>(self)->m_deadline ? 1 : 0;
}

bool Decoder::open() {
    m_deadline = std::chrono::steady_clock::now() + kOpenLimit;
    auto* buffer = static_cast<unsigned char*>(ff.av_malloc(kIoBufferBytes));
    if (!buffer) return false;
    m_io = ff.avio_alloc_context(buffer, kIoBufferBytes, 0, this, readFile, nullptr, seekFile);
    if (!m_io) {
        ff.av_free(buffer);
        return false;
    }
    m_format = ff.avformat_alloc_context();
    if (!m_format) return false;
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->interrupt_callback = {interrupted, this};
    m_format->probesize = kProbeBytes;
    m_format->max_analyze_duration = 5 * AV_TIME_BASE;
    // On failure it frees the context and sets it to null.
    if (ff.avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0) return false;
    if (ff.avformat_find_stream_info(m_format, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    m_stream = ff.av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_stream < 0 || !decoder) return false;
    m_codec = ff.avcodec_alloc_context3(decoder);
    if (!m_codec || ff.avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0 ||
        ff.avcodec_open2(m_codec, decoder, nullptr) < 0)
        return false;
    m_packet = ff.av_packet_alloc();
    m_frame = ff.av_frame_alloc();
    if (!m_packet || !m_frame) return false;
    // The data chunk's length from the song's; one that does not say ends when its sound does.
    const AVStream* stream = m_format->streams[m_stream];
    double seconds = 0;
    if (stream->duration > 0 && stream->time_base.den > 0)
        seconds = double(stream->duration) * stream->time_base.num / stream->time_base.den;
    else if (m_format->duration > 0)
        seconds = double(m_format->duration) / AV_TIME_BASE;
    m_dataBytes = seconds > 0 && seconds < double(kMostData) / (kRate * kFrameBytes)
                      ? qint64(std::llround(seconds * kRate)) * kFrameBytes
                      : kMostData;
    m_header = wavHeader(m_dataBytes);
    return true;
}

bool Decoder::makeResampler(const AVFrame& frame) {
    if (m_resampler && frame.sample_rate == m_inRate && frame.format == m_inFormat &&
        frame.ch_layout.nb_channels == m_inLayout.nb_channels && frame.ch_layout.order == m_inLayout.order &&
        frame.ch_layout.u.mask == m_inLayout.u.mask)
        return true;
    ff.swr_free(&m_resampler);
    if (frame.sample_rate < kLowestRate || frame.sample_rate > kHighestRate ||
        frame.ch_layout.nb_channels <= 0)
        return false;
    AVChannelLayout stereo{};
    ff.av_channel_layout_default(&stereo, kChannels);
    if (ff.swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, kRate,
                               const_cast<AVChannelLayout*>(&frame.ch_layout), AVSampleFormat(frame.format),
                               frame.sample_rate, 0, nullptr) < 0 ||
        ff.swr_init(m_resampler) < 0) {
        ff.swr_free(&m_resampler);
        return false;
    }
    m_inRate = frame.sample_rate;
    m_inFormat = frame.format;
    m_inLayout = frame.ch_layout;
    return true;
}

// Appends the next frame's sound to m_pcm; false at the song's end, or where the file holds no more sound.
bool Decoder::decodeMore() {
    for (int packets = 0; packets < kPacketsWithoutSound;) {
        const int received = ff.avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            bool made = false;
            if (makeResampler(*m_frame)) {
                const qint64 room =
                    qint64(m_frame->nb_samples) * kRate / std::max(m_frame->sample_rate, 1) + 256;
                const qsizetype at = m_pcm.size();
                m_pcm.resize(at + room * kFrameBytes);
                auto* out = reinterpret_cast<uint8_t*>(m_pcm.data() + at);
                const int frames =
                    ff.swr_convert(m_resampler, &out, int(room),
                                   const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
                m_pcm.resize(at + std::max(frames, 0) * kFrameBytes);
                made = frames > 0;
            }
            ff.av_frame_unref(m_frame);
            if (made) return true;
            ++packets;
            continue;
        }
        if (received != AVERROR(EAGAIN) || m_draining) return false;
        const int read = ff.av_read_frame(m_format, m_packet);
        ++packets;
        if (read < 0) {
            m_draining = true;
            ff.avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // A packet the decoder refuses is passed over, as players do with a damaged stretch.
        if (m_packet->stream_index == m_stream) ff.avcodec_send_packet(m_codec, m_packet);
        ff.av_packet_unref(m_packet);
    }
    return false;
}

// Back to the song's start, for a loop.
bool Decoder::restart() {
    m_pcm.clear();
    m_pcmStart = 0;
    m_draining = false;
    const AVStream* stream = m_format->streams[m_stream];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (ff.av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0) return false;
    ff.avcodec_flush_buffers(m_codec);
    ff.swr_free(&m_resampler);
    return true;
}

qint64 Decoder::read(char* out, qint64 n) {
    m_deadline = std::chrono::steady_clock::now() + kReadLimit;
    qint64 done = 0;
    while (done < n && pos < size()) {
        if (pos < kHeaderBytes) {
            const qint64 take = std::min(n - done, kHeaderBytes - pos);
            std::memcpy(out + done, m_header.constData() + pos, size_t(take));
            done += take;
            pos += take;
            continue;
        }
        const qint64 at = pos - kHeaderBytes;
        if (at < m_pcmStart && !restart()) break;
        bool more = true;
        while (more && at >= m_pcmStart + m_pcm.size()) {
            m_pcmStart += m_pcm.size();
            m_pcm.clear();
            more = decodeMore();
        }
        if (!more) break;
        const qint64 take = std::min({n - done, m_pcmStart + m_pcm.size() - at, size() - pos});
        std::memcpy(out + done, m_pcm.constData() + (at - m_pcmStart), size_t(take));
        done += take;
        pos += take;
    }
    return done;
}

Decoder* of(SDL_RWops* rw) { return static_cast<Decoder*>(rw->hidden.unknown.data1); }

Sint64 rwSize(SDL_RWops* rw) { return of(rw)->size(); }

// Only the position moves: the decoding catches up when the mixer reads there.
Sint64 rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    Decoder* d = of(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? d->pos : d->size();
    if (offset < -base || offset > d->size() - base) return sdl().SDL_SetError("seek outside the song");
    d->pos = base + offset;
    return d->pos;
}

size_t rwRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    Decoder* d = of(rw);
    const qint64 wanted = qint64(std::min<size_t>(count, SIZE_MAX / size / 2) * size);
    const qint64 got = d->read(static_cast<char*>(out), wanted);
    // Whole objects only, as stdio does; a partial one is given back.
    const qint64 whole = got / qint64(size) * qint64(size);
    d->pos -= got - whole;
    return size_t(whole / qint64(size));
}

size_t rwWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int rwClose(SDL_RWops* rw) {
    delete of(rw);
    sdl().SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* open(int fd, qint64 size) {
    const FfmpegLibrary::Api* ff = FfmpegLibrary::api();
    if (!ff) {
        ::close(fd);
        return nullptr;
    }
    auto* decoder = new Decoder(*ff, fd, size);
    if (!decoder->open()) {
        delete decoder;
        return nullptr;
    }
    SDL_RWops* rw = sdl().SDL_AllocRW();
    if (!rw) {
        delete decoder;
        return nullptr;
    }
    rw->size = rwSize;
    rw->seek = rwSeek;
    rw->read = rwRead;
    rw->write = rwWrite;
    rw->close = rwClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = decoder;
    return rw;
}

}  // namespace DecodedStream
