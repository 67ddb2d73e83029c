#pragma once

#include <SDL2/SDL_rwops.h>

#include <QtGlobal>

// Songs SDL2_mixer has no decoder for (M4A and MP4 audio: AAC, ALAC; raw AAC), decoded by FFmpeg as the mixer
// reads them: what the mixer reads is a WAV file of 16-bit stereo at 44.1 kHz, made a piece at a time on the
// audio thread, so an hour-long song is never held whole, and stopping, looping and the end of the song work
// as for any WAV. Every call is bounded: opening gives up after two seconds, and a stretch of the file that
// yields no sound ends the song.
namespace DecodedStream {

// Takes the descriptor; it is closed with the stream, also when opening fails. nullptr when FFmpeg is not
// there or finds no audio it can decode in the file.
SDL_RWops* open(int fd, qint64 size);

}  // namespace DecodedStream
