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
