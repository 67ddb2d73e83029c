#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files/longpath.h"
#include "platform/sound/decodedstream.h"
#include "platform/sound/mixerthread.h"
#include "platform/sound/sdllibrary.h"
#include "platform/sound/soundbackend.h"
#include "platform/sound/soundfile.h"
#include "platform/sound/soundformattable.h"
#include "platform/sound/stderrmuted.h"
#include "platform/sound/streamview.h"

using SdlLibrary::sdl;

namespace {

// Time a synchronous play may take beyond its sound's own length before it is cut off.
constexpr qint64 kWaitSlackMs = 2000;

// Limits for the window's thread. Opening the device can take seconds (a sound server starting, an output
// that does not answer); loading a file reads a little of it; a halt or a question only takes the audio lock.
// A synchronous play holds the window anyway; it may wait for the open. Anything else waits no longer than
// a key's answer may take: an asynchronous play or a halt that overruns still happens, once the mixer is
// free (the latest one), and a question that overruns is answered as if there were no device.
constexpr qint64 kOpenLimitMs = 3000;
constexpr qint64 kStartLimitMs = 1000;
constexpr qint64 kQuickLimitMs = 100;
// How often a synchronous play asks whether its sound still plays.
constexpr int kPollMs = 5;

template <typename T, typename F>
T ask(F question, T fallback, qint64 limitMs = kQuickLimitMs) {
    return askMixer(question, fallback, limitMs);
}

// For requests that must happen even when the mixer answers late.
template <typename T, typename F>
T request(F job, T fallback, qint64 limitMs = kQuickLimitMs) {
    return askMixer(job, fallback, limitMs, MixerWhenBusy::Queue);
}

// Whether the music playing now is one whose end by itself is told (Sound::reportEnded): set as a play
// starts it, cleared before any halt, since halting the music calls the same hook as its end does.
std::atomic<bool> endWatched{false};

// On the audio thread, with the device locked: no SDL call here.
void musicFinished() {
    if (endWatched.exchange(false)) Sound::reportEnded();
}

// Used on the mixer's thread only. Trivially destructible on purpose: the audio thread may still run while
// static objects are destroyed.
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
        if (!SdlLibrary::api()) return false;  // no SDL: no sound device
        // Loads the decoders, once for the process.
        SoundFormat::isDecodable(SoundFormat::Kind::Wav);
        StderrMuted quiet;
        // SDL would otherwise catch SIGINT and SIGTERM for an event loop these programs do not run, and they
        // would no longer end when asked to.
        sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (sdl().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        sdl().Mix_HookMusicFinished(&musicFinished);
        return true;
    }

    bool playing() const {
        return device == Device::Open && (sdl().Mix_PlayingMusic() || sdl().Mix_Playing(-1) > 0);
    }

    void halt() {
        endWatched = false;
        if (device != Device::Open) return;
        sdl().Mix_HaltChannel(-1);
        if (music) {
            sdl().Mix_HaltMusic();
            sdl().Mix_FreeMusic(music);
            music = nullptr;
        }
    }

    // A soft 880 Hz blip with short fades so it does not click, made in the format the device opened with.
    Mix_Chunk* makeTone() {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!sdl().Mix_QuerySpec(&rate, &format, &channels)) return nullptr;
        const int frames = rate * 150 / 1000, fade = rate * 10 / 1000;
        SDL_AudioCVT cvt;
        if (sdl().SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, channels, rate) < 0) return nullptr;
        cvt.len = frames * 2;
        cvt.buf = static_cast<Uint8*>(sdl().SDL_calloc(1, static_cast<size_t>(cvt.len) * cvt.len_mult));
        if (!cvt.buf) return nullptr;
        auto* samples = reinterpret_cast<Sint16*>(cvt.buf);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
            samples[i] = static_cast<Sint16>(6000 * envelope * std::sin(2 * M_PI * 880 * i / rate));
        }
        Mix_Chunk* chunk =
            sdl().SDL_ConvertAudio(&cvt) == 0 ? sdl().Mix_QuickLoad_RAW(cvt.buf, cvt.len_cvt) : nullptr;
        if (!chunk) {
            sdl().SDL_free(cvt.buf);
            return nullptr;
        }
        chunk->allocated = 1;  // Mix_FreeChunk then frees the samples with SDL_free
        return chunk;
    }

    // The default sound, once; how long to wait for it when the play is synchronous.
    qint64 playDefault(const QByteArray& themeSound) {
        const qint64 themeMs = startFile(themeSound, Sound::Async | Sound::NoDefault);
        if (themeMs >= 0) return themeMs;
        if (!tone) tone = makeTone();
        if (!tone || sdl().Mix_PlayChannel(-1, tone, 0) < 0) return -1;
        return 150 + kWaitSlackMs;
    }

    // Starts a file; how long it may take at most (for a synchronous play's wait), or -1 when it did not
    // start. Synchronous plays block the caller, so they take only the RIFF/WAVE files the old service took.
    qint64 startFile(const QByteArray& path, int flags) {
        const bool async = flags & Sound::Async;
        SoundFile file(path);
        if (!file.isOpen()) return -1;
        const SoundFormat::Kind kind = SoundFormat::sniff(file.head());
        if (!SoundFormat::isDecodable(kind) || (!async && kind != SoundFormat::Kind::Wav)) {
            return -1;
        }
        const SoundFormat::Format& format = *SoundFormat::formatOf(kind);
        SDL_RWops* view = nullptr;
        qint64 maxMs = 0;
        switch (format.feed) {
            case SoundFormat::Feed::CheckedHeader: {
                const auto wav = format.checkHeader(file.fd(), file.size());
                if (!wav) return -1;
                maxMs = wav->dataSize * 1000 / wav->bytesPerSecond + kWaitSlackMs;
                view = StreamView::open(file.release(), wav->header, wav->dataOffset, wav->dataSize);
                break;
            }
            case SoundFormat::Feed::File:
                view = StreamView::open(file.release(), {}, 0, file.size());
                break;
            case SoundFormat::Feed::Ffmpeg: {
                const qint64 size = file.size();
                view = DecodedStream::open(file.release(), size);
                break;
            }
        }
        if (!view) return -1;
        // Streamed, so a long song starts without being decoded up front. The decoder is the one the content
        // names: the mixer is never left to guess.
        music = sdl().Mix_LoadMUSType_RW(view, format.musicType, 1);
        if (!music) return -1;
        if (maxMs == 0) {
            const double seconds = sdl().Mix_MusicDuration(music);
            maxMs = (seconds > 0 ? qint64(seconds * 1000) : 0) + kWaitSlackMs;
        }
        const bool loop = async && (flags & Sound::Loop);
        // Watched from before it starts: a short sound may end before the play returns.
        endWatched = !loop;
        if (sdl().Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
            endWatched = false;
            return -1;
        }
        return maxMs;
    }

    // Forgets the device too, so a later play (or a changed SDL_AUDIODRIVER) opens it afresh.
    void close() {
        if (device == Device::Open) {
            halt();
            if (tone) sdl().Mix_FreeChunk(tone);
            tone = nullptr;
            sdl().Mix_CloseAudio();
            sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdl().SDL_Quit();
        }
        device = Device::Untried;
    }
};

Backend state;
// Whether the device has been tried, as the window's thread last heard: the first play may open it.
std::atomic<bool> deviceTried{false};

qint64 startLimitMs() { return deviceTried ? kStartLimitMs : kOpenLimitMs; }

// What a play request started, as the mixer's thread reports it.
struct Started {
    bool file = false;   // the file itself, not the default sound
    qint64 waitMs = -1;  // how long a synchronous play waits at most; -1: nothing started
};

}  // namespace

namespace SoundBackend {

bool play(const QByteArray& linuxPath, int flags) {
    const QByteArray themeSound = SoundBackend::themeSound();
    const bool async = flags & Sound::Async;
    const auto start = [=] {
        Started s;
        // Nothing to stop and nothing to play (a farewell file that is not there): the device, which
        // takes a sound server a while to open, stays closed.
        if (state.device == Backend::Device::Untried && (flags & Sound::NoDefault) &&
            !SoundFile(linuxPath).isOpen()) {
            return s;
        }
        const bool open = state.ensureOpen();
        deviceTried = true;
        if (!open) return s;
        state.halt();
        s.waitMs = state.startFile(linuxPath, flags);
        s.file = s.waitMs >= 0;
        if (!s.file && !(flags & Sound::NoDefault)) s.waitMs = state.playDefault(themeSound);
        return s;
    };
    const Started started = async ? request(start, Started{}) : ask(start, Started{}, startLimitMs());
    if (!async && started.waitMs >= 0) {
        // Synchronous: back when the sound has ended, or when it has had all the time it can take. An answer
        // may take up to the rest of that time: one late on a busy machine would otherwise cut the sound off.
        const Uint64 deadline = sdl().SDL_GetTicks64() + Uint64(started.waitMs);
        for (Uint64 now = sdl().SDL_GetTicks64(); now < deadline; now = sdl().SDL_GetTicks64()) {
            if (!ask([] { return state.playing(); }, false, qint64(deadline - now))) break;
            sdl().SDL_Delay(kPollMs);
        }
        if (started.file) stop();
    }
    return started.file;
}

void prepare() { SdlLibrary::loadAhead(); }

bool isPlaying() {
    return ask([] { return state.playing(); }, false);
}

void stop() {
    request([] { return (state.halt(), true); }, false);
}

// Only on the way out, where the caller bounds its own wait: a close after a slow play still closes.
void shutdown() {
    request([] { return (state.close(), deviceTried = false, true); }, false, kOpenLimitMs);
}

bool hasDevice() {
    return ask([] { return (deviceTried = true, state.ensureOpen()); }, false, startLimitMs());
}

}  // namespace SoundBackend
