// A song for FFmpeg (M4A, raw AAC, or anything that claims to be one), opened through the stream the mixer
// reads: a WAV file made as it is read. Whatever the bytes, opening and every read must end within their
// bounds, the stream must start with its WAV header and give whole objects only, and going back to the start
// (as a loop does) must read again.
#include <SDL2/SDL_rwops.h>

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fuzzcheck.h"
#include "platform/sound/decodedstream.h"
#include "platform/sound/ffmpeglibrary.h"
#include "platform/sound/sdllibrary.h"

namespace {

// Each input is read no further than this into the song: what a short input decodes to, many times over, in
// four reads of half a second at most each, well inside the 10 s scripts/fuzz.sh gives an input.
constexpr qint64 kMostRead = 256 << 10;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loaded once, ahead of the inputs: without them every input would be refused unread.
    if (!SdlLibrary::api() || !FfmpegLibrary::api()) {
        std::fprintf(stderr, "SDL2_mixer or FFmpeg's libraries cannot be opened\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SDL_RWops* rw = DecodedStream::open(memoryFile(data, size), qint64(size));
    if (!rw) return 0;
    const Sint64 total = rw->size(rw);
    FUZZ_CHECK(total >= 44);
    char header[44];
    FUZZ_CHECK(rw->read(rw, header, sizeof header, 1) == 1);
    FUZZ_CHECK(std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVEfmt ", 8) == 0);

    // Objects of 3 bytes, which frames of 4 do not divide: a partial one is given back, never handed out.
    QByteArray buffer(64 * 1024, '\0');
    const size_t wanted = size_t(buffer.size() / 3);
    qint64 read = 44;
    while (read < std::min<qint64>(total, kMostRead)) {
        const size_t objects = rw->read(rw, buffer.data(), 3, wanted);
        FUZZ_CHECK(objects <= wanted);
        read += qint64(objects) * 3;
        FUZZ_CHECK(rw->seek(rw, 0, RW_SEEK_CUR) == read);
        if (objects == 0) break;
    }
    FUZZ_CHECK(read <= total);

    // Back to the first samples, as a loop goes, and a seek past the end refused.
    FUZZ_CHECK(rw->seek(rw, 44, RW_SEEK_SET) == 44);
    const size_t objects = rw->read(rw, buffer.data(), 3, wanted);
    FUZZ_CHECK(rw->seek(rw, 0, RW_SEEK_CUR) == 44 + qint64(objects) * 3);
    FUZZ_CHECK(rw->seek(rw, total + 1, RW_SEEK_SET) < 0);
    rw->close(rw);
    return 0;
}
