#pragma once

#include <QByteArray>
#include <QtEndian>
#include <utility>

#include "testutils.h"

// Sound files built byte by byte for the header checks: the tone of makeWav as AIFF, and the fields and
// chunks of a WAV set to what a broken or odd file holds.

// The same tone as makeWav, as AIFF: a format the mixer decodes that is not WAV. COMM's fields start at 20
// (channels, frames at 22, bits at 26, rate at 28), SSND's size is at 42, the samples start at 54.
inline QByteArray makeAiff(int milliseconds, int sampleRate = 22050) {
    QByteArray samples = makeWav(milliseconds, 440, sampleRate).mid(44);
    for (int i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
    QByteArray aiff;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        aiff.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        aiff.append(b, 2);
    };
    int exponent = 0;
    while ((sampleRate >> exponent) > 1) ++exponent;
    const quint64 mantissa = quint64(sampleRate) << (63 - exponent);
    aiff += "FORM";
    u32(4 + 26 + 16 + samples.size());
    aiff += "AIFF";
    aiff += "COMM";
    u32(18);
    u16(1);
    u32(samples.size() / 2);
    u16(16);
    u16(16383 + exponent);
    u32(mantissa >> 32);
    u32(quint32(mantissa));
    aiff += "SSND";
    u32(8 + samples.size());
    u32(0);
    u32(0);
    aiff += samples;
    return aiff;
}

// Little-endian fields of a WAV made by makeWav: "fmt " at 12, its fields from 20 (format code, channels at
// 22, rate at 24, byte rate at 28, block align at 32, bits at 34), "data" at 36, samples at 44.
inline QByteArray put16(QByteArray wav, int at, quint16 v) {
    qToLittleEndian(v, wav.data() + at);
    return wav;
}
inline QByteArray put32(QByteArray wav, int at, quint32 v) {
    qToLittleEndian(v, wav.data() + at);
    return wav;
}
// A 16-bit big-endian field of an AIFF file.
inline QByteArray putBigEndian(QByteArray aiff, int at, quint16 v) {
    qToBigEndian(v, aiff.data() + at);
    return aiff;
}
inline QByteArray chunk(const char* id, const QByteArray& body, quint32 size = 0) {
    QByteArray c(id, 4);
    c.resize(8);
    qToLittleEndian<quint32>(size ? size : quint32(body.size()), c.data() + 4);
    return c + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}
// The chunks after RIFF/WAVE, wrapped with a RIFF size that fits them.
inline QByteArray riff(const QByteArray& chunks) {
    return put32("RIFF....WAVE" + chunks, 4, quint32(4 + chunks.size()));
}
inline QByteArray fmtOf(const QByteArray& wav) { return wav.mid(12, 24); }
inline QByteArray dataOf(const QByteArray& wav) { return wav.mid(36); }

// The format chunk's body of a WAV made by makeWav as WAVE_FORMAT_EXTENSIBLE: code 0xFFFE, 22 bytes of
// extension, 16 valid bits and the PCM sub-format's GUID. Its fields are at the body's own offsets (channels
// at 2, block align at 12).
inline QByteArray extensibleFmtOf(const QByteArray& wav) {
    QByteArray body = fmtOf(wav).mid(8).replace(0, 2, "\xFE\xFF") + QByteArray(24, '\0');
    body = put16(put16(body, 16, 22), 18, 16);
    return body.replace(24, 16,
                        QByteArray("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16));
}
