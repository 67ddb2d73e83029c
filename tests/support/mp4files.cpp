/*
 * Encodes a stereo sine tone with FFmpeg into a temporary file and returns that file's bytes.
 * makeMp4Sound sets up a muxer, an AAC or ALAC encoder and one stream. It then feeds frames of
 * generated samples, draining packets after each frame and once more at the end, writes the
 * trailer and reads the file back. QuietLog silences FFmpeg's process-wide log for the whole
 * encoding. Failures are non-fatal test failures and return an empty array.
 */
#include "mp4files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "testutils.h"

namespace {

// FFmpeg's log level for the encoding only, then the one before: the level is the whole process's, and a
// fixture that left it quiet would hide a player that no longer quietens FFmpeg itself.
class QuietLog {
public:
    QuietLog() : m_before(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
    ~QuietLog() { av_log_set_level(m_before); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    int m_before;
};

}  // namespace

QByteArray makeMp4Sound(Mp4Sound format, int milliseconds, int frequency) {
    // Declared first, so it is destroyed last, after every FFmpeg call has run.
    const QuietLog quiet;  // the encoder's statistics are no test output
    // The folder is removed on return, after readFile has already taken the bytes.
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + (format == Mp4Sound::Adts ? "/song.aac" : "/song.m4a")).toUtf8();
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, format == Mp4Sound::Adts ? "adts" : "ipod",
                                       path.constData()) < 0) {
        ADD_FAILURE() << "no muxer";
        return {};
    }
    const AVCodec* encoder =
        avcodec_find_encoder(format == Mp4Sound::Alac ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVStream* stream = avformat_new_stream(out, nullptr);
    if (!codec || !stream) {
        ADD_FAILURE() << "no encoder";
        return {};
    }
    constexpr int kRate = 44100;
    codec->sample_rate = kRate;
    av_channel_layout_default(&codec->ch_layout, 2);
    // The encoder's first sample format is used, and the switch below must handle it. Planar
    // float, 16-bit and 32-bit are filled; any other format sets ok to false.
    codec->sample_fmt = encoder->sample_fmts[0];
    codec->bit_rate = 128000;
    codec->time_base = {1, kRate};
    // The global-header flag must be set before avcodec_open2 so the codec's headers go into the
    // container.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
    ok = ok && avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Counts samples per channel. For example, 250 ms gives 44100 * 250 / 1000 = 11025.
    const qint64 total = qint64(kRate) * milliseconds / 1000;
    const auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // The muxer may change the stream's time base in write_header, so packets are
            // converted from the codec's 1/44100.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(out, packet);
        }
    };
    for (qint64 done = 0; ok && done < total;) {
        frame->nb_samples =
            int(std::min<qint64>(codec->frame_size > 0 ? codec->frame_size : 1024, total - done));
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        frame->sample_rate = kRate;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < frame->nb_samples; ++i) {
            // A peak of 0.3 of full scale. Indexing by done + i keeps the phase continuous across
            // frames.
            const double v = 0.3 * std::sin(2 * M_PI * frequency * double(done + i) / kRate);
            for (int ch = 0; ch < 2; ++ch) {
                switch (codec->sample_fmt) {
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(frame->data[ch])[i] = float(v);
                        break;
                    case AV_SAMPLE_FMT_S16P:
                        reinterpret_cast<int16_t*>(frame->data[ch])[i] = int16_t(v * 32767);
                        break;
                    case AV_SAMPLE_FMT_S32P:
                        reinterpret_cast<int32_t*>(frame->data[ch])[i] = int32_t(v * 2147483647.0);
                        break;
                    default:
                        ok = false;
                }
            }
        }
        // pts counts samples, which matches the 1/44100 time base.
        frame->pts = done;
        done += frame->nb_samples;
        ok = ok && avcodec_send_frame(codec, frame) >= 0;
        // Releasing the buffer lets the next av_frame_get_buffer size a new one for that frame's
        // sample count.
        av_frame_unref(frame);
        drain();
    }
    // A null frame flushes the encoder, and the drain after it collects the last packets.
    avcodec_send_frame(codec, nullptr);
    drain();
    if (ok) av_write_trailer(out);
    avio_closep(&out->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_free_context(out);
    if (!ok) {
        ADD_FAILURE() << "cannot encode";
        return {};
    }
    return readFile(QString::fromUtf8(path));
}
