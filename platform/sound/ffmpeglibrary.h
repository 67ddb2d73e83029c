#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/files/optionallibrary.h"

// FFmpeg's libraries, opened on the first song SDL2_mixer has no decoder for (M4A and MP4 audio: AAC, ALAC;
// raw AAC), instead of with the program: they bring dozens of codec libraries with them.
namespace FfmpegLibrary {

#define FFMPEG_LIBRARY_FUNCTIONS(F)  \
    F(av_channel_layout_default)     \
    F(av_find_best_stream)           \
    F(av_frame_alloc)                \
    F(av_frame_free)                 \
    F(av_frame_unref)                \
    F(av_free)                       \
    F(av_log_set_level)              \
    F(av_malloc)                     \
    F(av_packet_alloc)               \
    F(av_packet_free)                \
    F(av_packet_unref)               \
    F(av_read_frame)                 \
    F(av_seek_frame)                 \
    F(avcodec_alloc_context3)        \
    F(avcodec_find_decoder)          \
    F(avcodec_flush_buffers)         \
    F(avcodec_free_context)          \
    F(avcodec_open2)                 \
    F(avcodec_parameters_to_context) \
    F(avcodec_receive_frame)         \
    F(avcodec_send_packet)           \
    F(avformat_alloc_context)        \
    F(avformat_close_input)          \
    F(avformat_find_stream_info)     \
    F(avformat_open_input)           \
    F(avio_alloc_context)            \
    F(avio_context_free)             \
    F(swr_alloc_set_opts2)           \
    F(swr_convert)                   \
    F(swr_free)                      \
    F(swr_init)

struct Api {
    OPTIONAL_LIBRARY_FUNCTIONS(FFMPEG_LIBRARY_FUNCTIONS)
};

// The functions, loaded once, from any thread; nullptr when a library or one of them cannot be found, and
// such songs are then sounds that cannot be played.
const Api* api();

}  // namespace FfmpegLibrary
