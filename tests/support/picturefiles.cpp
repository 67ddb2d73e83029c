#include "picturefiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDataStream>
#include <QFile>

#include "testutils.h"

namespace {

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    chunk += type + data;
    QDataStream tail(&chunk, QIODevice::Append);
    tail << crc32(type + data);
    return chunk;
}

}  // namespace

QByteArray makePng(quint32 width, quint32 height, bool rows) {
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << quint8(1) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (!rows) return png;
    // Each row: filter byte 0 and width / 8 bytes of zero bits. qCompress puts a 4-byte length before the
    // zlib stream.
    const QByteArray raw(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    return png + pngChunk("IDAT", qCompress(raw, 9).mid(4)) + pngChunk("IEND", {});
}

QByteArray bmpHeader(qint32 width, qint32 height) {
    QByteArray bmp("BM");
    QDataStream out(&bmp, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(54) << quint32(0) << quint32(54) << quint32(40) << width << height << quint16(1)
        << quint16(24) << quint32(0) << quint32(0) << qint32(2835) << qint32(2835) << quint32(0)
        << quint32(0);
    return bmp;
}

void writeHugeFile(const QString& path, const QByteArray& head, qint64 size) {
    writeFile(path, head);
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), size), 0);
}

QByteArray makeGif(quint16 width, quint16 height) {
    QByteArray gif("GIF89a");
    const auto put16 = [&gif](quint16 value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    // The screen, a table of two colours (red, blue), one image over all of it.
    put16(width);
    put16(height);
    gif.append("\x80\x00\x00\xFF\x00\x00\x00\x00\xFF,", 10);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append('\x00');
    // LZW codes of three bits: a clear code before every two pixels keeps the code table, and so the code
    // size, from growing, which makes a valid stream without compressing anything.
    constexpr quint32 clear = 4, end = 5;
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](quint32 code) {
        bits |= code << held;
        held += 3;
        while (held >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0) put(clear);
        put(i % width < width / 2 ? 0 : 1);
    }
    put(end);
    if (held > 0) codes.append(char(bits & 0xFF));
    gif.append('\x02');  // the smallest code size
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\x00');
    gif.append(';');
    return gif;
}
