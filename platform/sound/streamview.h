#pragma once

#include <SDL2/SDL_rwops.h>

#include <QByteArray>

// What the mixer reads: a prefix held in memory (the checked WAV header), then a range of the file.
// SDL2_mixer streams music from it on the audio thread and closes it with the music.
namespace StreamView {

// Takes the descriptor; it is closed with the view, also when making the view fails. nullptr on failure.
SDL_RWops* open(int fd, QByteArray prefix, qint64 fileStart, qint64 fileLength);

}  // namespace StreamView
