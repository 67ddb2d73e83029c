/*
 * Builds an SDL_RWops over one byte sequence: an in-memory prefix followed by a range of a file.
 * The file part is read with pread at a position the view keeps itself, so the descriptor's own
 * offset is never used. open allocates the View and hands it to SDL through data1, and rwClose
 * frees both and closes the descriptor. Writes always return 0.
 */
#include "platform/sound/streamview.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/sound/sdllibrary.h"

using SdlLibrary::sdl;

namespace StreamView {

namespace {

// pos runs over the whole view: below prefix.size() it indexes the prefix, otherwise it maps to
// fileStart + (pos - prefix.size()) in the file.
struct View {
    int fd = -1;
    QByteArray prefix;
    qint64 fileStart = 0;
    qint64 fileLength = 0;
    qint64 pos = 0;

    qint64 size() const { return prefix.size() + fileLength; }

    static View* of(SDL_RWops* rw) { return static_cast<View*>(rw->hidden.unknown.data1); }

    static Sint64 rwSize(SDL_RWops* rw) { return of(rw)->size(); }

    static Sint64 rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
        View* v = of(rw);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? v->pos : v->size();
        // A target outside [0, size()] fails with SDL_SetError's -1 and leaves pos as it was; with
        // size 100 and pos 40, RW_SEEK_CUR by 70 is refused since 70 > 100 - 40.
        if (offset < -base || offset > v->size() - base)
            return sdl().SDL_SetError("seek outside the sound file");
        v->pos = base + offset;
        return v->pos;
    }

    static size_t rwRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
        View* v = of(rw);
        if (size == 0 || count == 0) return 0;
        // count * size is capped against overflow, then cut to whole objects still left: size 4
        // with 10 bytes left and count 5 gives 8.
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
        View* v = of(rw);
        if (v->fd >= 0) ::close(v->fd);
        delete v;
        sdl().SDL_FreeRW(rw);
        return 0;
    }
};

}  // namespace

SDL_RWops* open(int fd, QByteArray prefix, qint64 fileStart, qint64 fileLength) {
    SDL_RWops* rw = sdl().SDL_AllocRW();
    if (!rw) {
        ::close(fd);
        return nullptr;
    }
    rw->size = View::rwSize;
    rw->seek = View::rwSeek;
    rw->read = View::rwRead;
    rw->write = View::rwWrite;
    rw->close = View::rwClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    // Every callback reaches this View again through data1, and only rwClose deletes it.
    rw->hidden.unknown.data1 = new View{fd, std::move(prefix), fileStart, fileLength, 0};
    return rw;
}

}  // namespace StreamView
