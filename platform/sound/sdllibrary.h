#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/files/optionallibrary.h"

// SDL2 and SDL2_mixer, opened on first use instead of with the program: together they bring in some forty
// libraries (sound servers, MIDI synthesis, codecs) whose loading held the window's first appearance back by
// tens of milliseconds, for sounds that come only with the first step or click.
namespace SdlLibrary {

#define SDL_LIBRARY_FUNCTIONS(F) \
    F(SDL_AllocRW)               \
    F(SDL_BuildAudioCVT)         \
    F(SDL_ConvertAudio)          \
    F(SDL_Delay)                 \
    F(SDL_FreeRW)                \
    F(SDL_GetTicks64)            \
    F(SDL_InitSubSystem)         \
    F(SDL_Quit)                  \
    F(SDL_QuitSubSystem)         \
    F(SDL_SetError)              \
    F(SDL_SetHint)               \
    F(SDL_calloc)                \
    F(SDL_free)                  \
    F(Mix_CloseAudio)            \
    F(Mix_FreeChunk)             \
    F(Mix_FreeMusic)             \
    F(Mix_HaltChannel)           \
    F(Mix_HaltMusic)             \
    F(Mix_HookMusicFinished)     \
    F(Mix_Init)                  \
    F(Mix_LoadMUSType_RW)        \
    F(Mix_MusicDuration)         \
    F(Mix_OpenAudio)             \
    F(Mix_PlayChannel)           \
    F(Mix_PlayMusic)             \
    F(Mix_Playing)               \
    F(Mix_PlayingMusic)          \
    F(Mix_QuerySpec)             \
    F(Mix_QuickLoad_RAW)

struct Api {
    OPTIONAL_LIBRARY_FUNCTIONS(SDL_LIBRARY_FUNCTIONS)
};

// The functions, loaded once, from any thread; nullptr when the libraries or one of the functions cannot be
// found, and the programs then go on silent.
const Api* api();

// Starts loading them on a thread of its own and returns at once; api() then waits for that load, if it still
// runs, instead of starting another.
void loadAhead();

// The loaded functions: only for code that runs once api() has answered.
inline const Api& sdl() { return *api(); }

}  // namespace SdlLibrary
