/*
 * Encodes test sounds in memory. makeSound passes WAV to makeWav. For the other formats it opens
 * libsndfile for writing over callbacks that keep a growing QByteArray and a position in a Memory,
 * writes a sine tone, and returns the buffer after closing. If the encoder cannot open, a test
 * failure is recorded and the result is empty. noteLessMidi returns a fixed byte string.
 */
#include "soundfiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "testutils.h"

namespace {

// libsndfile writes into memory through these.
struct Memory {
    QByteArray bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<Memory*>(user)->bytes.size(); }
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    // Any whence other than SEEK_SET or SEEK_CUR counts from the end of the buffer.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes.size();
    m->pos = base + offset;
    return m->pos;
}
sf_count_t memRead(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    // This clamps the read to the bytes left. If the position is past the end, the difference is
    // negative and the outer max gives 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, m->bytes.size() - m->pos));
    std::memcpy(out, m->bytes.constData() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void* in, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    // A write past the end grows the buffer to fit, so seeking beyond the end and then writing
    // leaves a gap.
    if (m->pos + count > m->bytes.size()) m->bytes.resize(m->pos + count);
    std::memcpy(m->bytes.data() + m->pos, in, size_t(count));
    m->pos += count;
    return count;
}
sf_count_t memTell(void* user) { return static_cast<Memory*>(user)->pos; }

}  // namespace

QByteArray makeSound(SoundFile format, int milliseconds, int frequency) {
    // WAV never reaches libsndfile. It uses makeWav at that function's default rate, not 48000.
    if (format == SoundFile::Wav) return makeWav(milliseconds, frequency);
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;  // one rate every encoder takes
    switch (format) {
        case SoundFile::Vorbis:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case SoundFile::Opus:
            info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
            break;
        case SoundFile::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
        // Mp3, and any other value, ends up here.
        default:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
    }
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    Memory memory;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) {
        // Passing nullptr reports the error from the failed open.
        ADD_FAILURE() << "cannot encode: " << sf_strerror(nullptr);
        return {};
    }
    // Multiplying before dividing keeps fractions of a second. For example, 250 ms at 48000 gives
    // 12000 frames.
    std::vector<float> samples(size_t(info.samplerate) * size_t(milliseconds) / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.4 * std::sin(2 * M_PI * frequency * double(i) / info.samplerate));
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    // Closing flushes the encoder, so its last data lands in memory before the bytes are returned.
    sf_close(file);
    return memory.bytes;
}

QByteArray noteLessMidi() {
    // The explicit length keeps the embedded zero bytes, where a C-string constructor would stop.
    return QByteArray(
        "MThd\0\0\0\x06\0\0\0\x01\0\x60"
        "MTrk\0\0\0\x04\0\xFF\x2F\0",
        26);
}
