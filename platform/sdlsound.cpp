#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sound.h"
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
        if (path.isEmpty() || stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            reset();
            return;
        }
        m_size = st.st_size;
        char head[12];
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

// The decoder SDL2_mixer would pick by the file name's ending (as Mix_LoadMUS does); others go by content.
Mix_MusicType typeByExtension(const QByteArray& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0 || path.indexOf('/', dot) >= 0) return MUS_NONE;
    const QByteArray ext = path.mid(dot + 1).toLower();
    if (ext == "wav") return MUS_WAV;
    if (ext == "mid" || ext == "midi" || ext == "kar") return MUS_MID;
    if (ext == "ogg") return MUS_OGG;
    if (ext == "opus") return MUS_OPUS;
    if (ext == "flac") return MUS_FLAC;
    if (ext == "mpg" || ext == "mpeg" || ext == "mp3" || ext == "mad") return MUS_MP3;
    static const char* const mods[] = {"669", "amf", "ams", "dbm", "dsm", "far", "it",
                                       "med", "mdl", "mod", "mol", "mtm", "nst", "okt",
                                       "ptm", "s3m", "stm", "ult", "umx", "wow", "xm"};
    for (const char* m : mods) {
        if (ext == m) return MUS_MOD;
    }
    return MUS_NONE;
}

// Waits for a sound to end, but never longer than it can last: a device that stops taking samples must not
// hold the caller for good.
void waitWhile(bool (*playing)(), qint64 maxMs) {
    const Uint64 deadline = SDL_GetTicks64() + Uint64(std::max<qint64>(maxMs, 0));
    while (playing() && SDL_GetTicks64() < deadline) SDL_Delay(5);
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
        // SDL would otherwise catch SIGINT and SIGTERM for an event loop these programs do not run, and they
        // would no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
        if (wait) waitWhile([] { return Mix_Playing(-1) > 0; }, 150 + kWaitSlackMs);
    }

    // Returns whether the file itself started; for a synchronous play, after it has ended.
    bool playFile(const QByteArray& path, int flags) {
        const bool async = flags & Sound::Async;
        SoundFile file(path);
        if (!file.isOpen()) return false;
        SDL_RWops* view = nullptr;
        Mix_MusicType type = MUS_WAV;
        qint64 maxMs = 0;
        if (WavHeader::isWav(file.head()) || WavHeader::isAiff(file.head())) {
            // Synchronous plays block the caller, so they take only the RIFF/WAVE files the old service took.
            if (!async && !WavHeader::isWav(file.head())) return false;
            const auto wav = WavHeader::check(file.fd(), file.size());
            if (!wav) return false;
            maxMs = wav->dataSize * 1000 / wav->bytesPerSecond + kWaitSlackMs;
            view = StreamView::open(file.release(), wav->header, wav->dataOffset, wav->dataSize);
        } else {
            if (!async) return false;
            type = typeByExtension(path);
            view = StreamView::open(file.release(), {}, 0, file.size());
        }
        if (!view) return false;
        // Streamed, so a long song starts without being decoded up front.
        music = Mix_LoadMUSType_RW(view, type, 1);
        if (!music) return false;
        const bool loop = async && (flags & Sound::Loop);
        if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) return false;
        if (!async) {
            waitWhile([] { return Mix_PlayingMusic() != 0; }, maxMs);
            Mix_HaltMusic();
        }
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
