#include "platform/sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ALSA and SDL write to stderr when there is no sound card; a machine without one must stay quiet.
class StderrMuted {
public:
    StderrMuted() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (m_saved < 0) return;
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~StderrMuted() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;

private:
    int m_saved = -1;
};

bool isRegularFile(const QByteArray& path) {
    struct stat st {};
    return !path.isEmpty() && stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Synchronous plays block the caller, so they take only the plain RIFF/WAVE files the old service took.
bool hasWavHeader(const QByteArray& path) {
    std::FILE* f = std::fopen(path.constData(), "rb");
    if (!f) return false;
    char head[12];
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                    std::memcmp(head + 8, "WAVE", 4) == 0;
    std::fclose(f);
    return ok;
}

void waitWhile(bool (*playing)()) {
    while (playing()) SDL_Delay(5);
}

// Trivially destructible on purpose: the audio thread may still run while static objects are destroyed.
struct Backend {
    enum class Device { Untried, Open, Missing };
    Device device = Device::Untried;
    Mix_Music* music = nullptr;
    Mix_Chunk* tone = nullptr;

    bool ensureOpen() {
        if (device == Device::Untried) device = open() ? Device::Open : Device::Missing;
        return device == Device::Open;
    }

    bool open() {
        StderrMuted quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);  // a missing decoder only loses that format
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    void halt() {
        Mix_HaltChannel(-1);
        if (music) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
            music = nullptr;
        }
    }

    // A soft 880 Hz blip with short fades so it does not click, made in the format the device opened with.
    Mix_Chunk* makeTone() {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels)) return nullptr;
        const int frames = rate * 150 / 1000, fade = rate * 10 / 1000;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, channels, rate) < 0) return nullptr;
        cvt.len = frames * 2;
        cvt.buf = static_cast<Uint8*>(SDL_calloc(1, static_cast<size_t>(cvt.len) * cvt.len_mult));
        if (!cvt.buf) return nullptr;
        auto* samples = reinterpret_cast<Sint16*>(cvt.buf);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
            samples[i] = static_cast<Sint16>(6000 * envelope * std::sin(2 * M_PI * 880 * i / rate));
        }
        Mix_Chunk* chunk = SDL_ConvertAudio(&cvt) == 0 ? Mix_QuickLoad_RAW(cvt.buf, cvt.len_cvt) : nullptr;
        if (!chunk) {
            SDL_free(cvt.buf);
            return nullptr;
        }
        chunk->allocated = 1;  // Mix_FreeChunk then frees the samples with SDL_free
        return chunk;
    }

    void playTone(bool wait) {
        if (!tone) tone = makeTone();
        if (!tone || Mix_PlayChannel(-1, tone, 0) < 0) return;
        if (wait) waitWhile([] { return Mix_Playing(-1) > 0; });
    }

    // Returns whether the file itself started; for a synchronous play, after it has ended.
    bool playFile(const QByteArray& path, int flags) {
        const bool async = flags & Sound::Async;
        if (!isRegularFile(path) || (!async && !hasWavHeader(path))) return false;
        // Streamed, so a long song starts without being decoded up front.
        music = Mix_LoadMUS(path.constData());
        if (!music) return false;
        const bool loop = async && (flags & Sound::Loop);
        if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) return false;
        if (!async) waitWhile([] { return Mix_PlayingMusic() != 0; });
        return true;
    }

    // Forgets the device too, so a later play (or a changed SDL_AUDIODRIVER) opens it afresh.
    void close() {
        if (device == Device::Open) {
            halt();
            if (tone) Mix_FreeChunk(tone);
            tone = nullptr;
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_Quit();
        }
        device = Device::Untried;
    }
};

Backend state;

}  // namespace

namespace SoundBackend {

bool play(const QByteArray& linuxPath, int flags) {
    if (!state.ensureOpen()) return false;
    state.halt();
    if (state.playFile(linuxPath, flags)) return true;
    if (!(flags & Sound::NoDefault)) state.playTone(!(flags & Sound::Async));
    return false;
}

bool isPlaying() {
    return state.device == Backend::Device::Open && (Mix_PlayingMusic() || Mix_Playing(-1) > 0);
}

void stop() {
    if (state.device == Backend::Device::Open) state.halt();
}

void shutdown() { state.close(); }

bool hasDevice() { return state.ensureOpen(); }

}  // namespace SoundBackend
