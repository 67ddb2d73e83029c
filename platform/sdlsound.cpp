#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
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

#include "platform/longpath.h"
#include "platform/sound.h"
#include "platform/soundformat.h"
#include "platform/wavheader.h"

namespace {

// Time a synchronous play may take beyond its sound's own length before it is cut off.
constexpr qint64 kWaitSlackMs = 2000;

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

// A sound file opened once and read only through its descriptor, so what was checked is what plays. With
// O_NONBLOCK a file that stat calls regular but that waits for data (a link to /proc/kmsg) fails its read
// instead of hanging; FIFOs and devices are refused outright.
class SoundFile {
public:
    explicit SoundFile(const QByteArray& path) {
        // stat first, so that a device is never opened (opening some has side effects).
        struct stat st {};
        if (path.isEmpty() || !LongPath::stat(path, &st) || !S_ISREG(st.st_mode)) return;
        m_fd = LongPath::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            reset();
            return;
        }
        m_size = st.st_size;
        char head[SoundFormat::kHeadBytes];
        const ssize_t n = pread(m_fd, head, sizeof head, 0);
        m_head = QByteArray(head, n > 0 ? int(n) : 0);
    }
    ~SoundFile() { reset(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    const QByteArray& head() const { return m_head; }
    int fd() const { return m_fd; }
    // Hands the descriptor over to a reader that closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_head;
};

// What the mixer reads: a prefix held in memory (the checked WAV header), then a range of the file.
// SDL2_mixer streams music from it on the audio thread and closes it with the music.
struct StreamView {
    int fd = -1;
    QByteArray prefix;
    qint64 fileStart = 0;
    qint64 fileLength = 0;
    qint64 pos = 0;

    qint64 size() const { return prefix.size() + fileLength; }

    static StreamView* of(SDL_RWops* rw) { return static_cast<StreamView*>(rw->hidden.unknown.data1); }

    static Sint64 rwSize(SDL_RWops* rw) { return of(rw)->size(); }

    static Sint64 rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
        StreamView* v = of(rw);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? v->pos : v->size();
        if (offset < -base || offset > v->size() - base) return SDL_SetError("seek outside the sound file");
        v->pos = base + offset;
        return v->pos;
    }

    static size_t rwRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
        StreamView* v = of(rw);
        if (size == 0 || count == 0) return 0;
        const qint64 wanted = std::min<qint64>(qint64(std::min<size_t>(count, SIZE_MAX / size) * size),
                                               (v->size() - v->pos) / qint64(size) * qint64(size));
        auto* dst = static_cast<char*>(out);
        qint64 done = 0;
        while (done < wanted) {
            if (v->pos < v->prefix.size()) {
                const qint64 n = std::min<qint64>(wanted - done, v->prefix.size() - v->pos);
                std::memcpy(dst + done, v->prefix.constData() + v->pos, size_t(n));
                done += n;
                v->pos += n;
                continue;
            }
            const ssize_t n =
                pread(v->fd, dst + done, size_t(wanted - done), v->fileStart + (v->pos - v->prefix.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the file shrank, or it would block
            done += n;
            v->pos += n;
        }
        // Whole objects only, as stdio does; a partial one is given back.
        const qint64 whole = done / qint64(size) * qint64(size);
        v->pos -= done - whole;
        return size_t(whole / qint64(size));
    }

    static size_t rwWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

    static int rwClose(SDL_RWops* rw) {
        StreamView* v = of(rw);
        if (v->fd >= 0) ::close(v->fd);
        delete v;
        SDL_FreeRW(rw);
        return 0;
    }

    // Takes the descriptor; it is closed with the view, also when making the view fails.
    static SDL_RWops* open(int fd, QByteArray prefix, qint64 fileStart, qint64 fileLength) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) {
            ::close(fd);
            return nullptr;
        }
        rw->size = rwSize;
        rw->seek = rwSeek;
        rw->read = rwRead;
        rw->write = rwWrite;
        rw->close = rwClose;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = new StreamView{fd, std::move(prefix), fileStart, fileLength, 0};
        return rw;
    }
};

Mix_MusicType musicTypeOf(SoundFormat::Kind kind) {
    switch (kind) {
        case SoundFormat::Kind::Wav:
        case SoundFormat::Kind::Aiff:
            return MUS_WAV;  // one reader takes both
        case SoundFormat::Kind::Vorbis:
            return MUS_OGG;
        case SoundFormat::Kind::Opus:
            return MUS_OPUS;
        case SoundFormat::Kind::Flac:
            return MUS_FLAC;
        case SoundFormat::Kind::Mp3:
            return MUS_MP3;
        case SoundFormat::Kind::None:
            break;
    }
    return MUS_NONE;
}

// Every call into SDL's audio runs on this one thread, and the window's thread waits for each only so long.
// The mixer's calls take the audio device's lock, which the audio thread holds while it decodes: a decoder
// that never returns would otherwise hold the caller (a halt, the next play, the close) for good. A call that
// overruns its limit leaves the thread to it; later calls are refused at once until it is free again, and the
// programs go on without sound.
class MixerThread {
public:
    // Runs job on the thread; false when it did not end within limitMs, or an earlier job still holds it.
    bool run(std::function<void()> job, qint64 limitMs) {
        std::unique_lock lock(m_mutex);
        if (!m_started) {
            // Never joined: at exit it may be stuck in the mixer, and the process must still end.
            std::thread([this] { loop(); }).detach();
            m_started = true;
        }
        if (m_job || m_running) return false;
        m_job = std::move(job);
        const quint64 ticket = ++m_issued;
        m_wake.notify_one();
        return m_done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(limitMs, 0)),
                               [&] { return m_finished >= ticket; });
    }

private:
    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return bool(m_job); });
            std::function<void()> job = std::exchange(m_job, nullptr);
            m_running = true;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            m_running = false;
            ++m_finished;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::function<void()> m_job;
    bool m_started = false;
    bool m_running = false;
    quint64 m_issued = 0, m_finished = 0;
};

// Limits for the window's thread. Opening the device can take seconds (a sound server starting); loading a
// file reads a little of it; a halt or a question only takes the audio lock.
constexpr qint64 kOpenLimitMs = 3000;
constexpr qint64 kStartLimitMs = 1000;
constexpr qint64 kQuickLimitMs = 500;
// How often a synchronous play asks whether its sound still plays.
constexpr int kPollMs = 5;

// Never destroyed: its thread may outlive every static object. A forked child has no copy of the thread,
// so it makes one of its own.
MixerThread& mixerThread() {
    static MixerThread* thread = nullptr;
    static pid_t owner = 0;
    if (!thread || owner != getpid()) {
        thread = new MixerThread;
        owner = getpid();
    }
    return *thread;
}

// Runs a question on the mixer's thread; fallback when it cannot be answered in time.
template <typename T, typename F>
T ask(F question, T fallback, qint64 limitMs = kQuickLimitMs) {
    // Shared: a question that overruns writes its answer after the caller has gone.
    auto answer = std::make_shared<T>(fallback);
    if (!mixerThread().run([answer, question] { *answer = question(); }, limitMs)) return fallback;
    return *answer;
}

// The desktop's own "bell", when the sound theme is installed; the made tone stands in for it otherwise.
QByteArray& defaultSoundPath() {
    static QByteArray path("/usr/share/sounds/freedesktop/stereo/bell.oga");
    return path;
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
        // Loads the decoders, once for the process.
        SoundFormat::isDecodable(SoundFormat::Kind::Wav);
        StderrMuted quiet;
        // SDL would otherwise catch SIGINT and SIGTERM for an event loop these programs do not run, and they
        // would no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    bool playing() const { return device == Device::Open && (Mix_PlayingMusic() || Mix_Playing(-1) > 0); }

    void halt() {
        if (device != Device::Open) return;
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

    // The default sound, once; how long to wait for it when the play is synchronous.
    qint64 playDefault(const QByteArray& themeSound) {
        const qint64 themeMs = startFile(themeSound, Sound::Async | Sound::NoDefault);
        if (themeMs >= 0) return themeMs;
        if (!tone) tone = makeTone();
        if (!tone || Mix_PlayChannel(-1, tone, 0) < 0) return -1;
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
        SDL_RWops* view = nullptr;
        qint64 maxMs = 0;
        if (kind == SoundFormat::Kind::Wav || kind == SoundFormat::Kind::Aiff) {
            const auto wav = WavHeader::check(file.fd(), file.size());
            if (!wav) return -1;
            maxMs = wav->dataSize * 1000 / wav->bytesPerSecond + kWaitSlackMs;
            view = StreamView::open(file.release(), wav->header, wav->dataOffset, wav->dataSize);
        } else {
            view = StreamView::open(file.release(), {}, 0, file.size());
        }
        if (!view) return -1;
        // Streamed, so a long song starts without being decoded up front. The decoder is the one the content
        // names: the mixer is never left to guess.
        music = Mix_LoadMUSType_RW(view, musicTypeOf(kind), 1);
        if (!music) return -1;
        if (maxMs == 0) {
            const double seconds = Mix_MusicDuration(music);
            maxMs = (seconds > 0 ? qint64(seconds * 1000) : 0) + kWaitSlackMs;
        }
        const bool loop = async && (flags & Sound::Loop);
        if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) return -1;
        return maxMs;
    }

    // Forgets the device too, so a later play (or a changed SDL_AUDIODRIVER) opens it afresh.
    void close() {
        if (device == Device::Open) {
            halt();
            if (tone) Mix_FreeChunk(tone);
            tone = nullptr;
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_Quit();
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
    const QByteArray themeSound = defaultSoundPath();
    const Started started = ask(
        [=] {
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
        },
        Started{}, startLimitMs());
    if (!(flags & Sound::Async) && started.waitMs >= 0) {
        // Synchronous: back when the sound has ended, or when it has had all the time it can take.
        const Uint64 deadline = SDL_GetTicks64() + Uint64(started.waitMs);
        while (SDL_GetTicks64() < deadline && ask([] { return state.playing(); }, false)) SDL_Delay(kPollMs);
        if (started.file) stop();
    }
    return started.file;
}

bool isPlaying() {
    return ask([] { return state.playing(); }, false);
}

void stop() {
    ask([] { return (state.halt(), true); }, false);
}

void shutdown() {
    ask([] { return (state.close(), deviceTried = false, true); }, false);
}

bool hasDevice() {
    return ask([] { return (deviceTried = true, state.ensureOpen()); }, false, startLimitMs());
}

void setDefaultSoundForTesting(const QByteArray& linuxPath) { defaultSoundPath() = linuxPath; }

}  // namespace SoundBackend
