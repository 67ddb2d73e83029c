#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include "platform/pictures/picturedecode.h"
#include "platform/pictures/pictureformat.h"
#include "testutils.h"

namespace {

QByteArray written(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) return {};
    return buffer.data();
}

}  // namespace

// The signature names the reader for what Qt's own writers make; what it does not know is left to every
// reader.
TEST(PictureFormat, NamesTheReaderByTheFilesSignature) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const struct {
        const char* writer;
        const char* reader;
    } cases[] = {
        {"bmp", "bmp"}, {"png", "png"}, {"jpg", "jpeg"}, {"webp", "webp"}, {"tiff", "tiff"},
        {"ppm", "ppm"}, {"pgm", "ppm"}, {"pbm", "ppm"},  {"xpm", ""},  // no signature: every reader is asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        if (!QImageWriter::supportedImageFormats().contains(c.writer)) continue;  // plugin not installed
        const QByteArray bytes = written(image, c.writer);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(PictureFormat::readerFor(
                      bytes.first(std::min<qsizetype>(bytes.size(), PictureFormat::kHeadBytes))),
                  QByteArray(c.reader));
    }
    const struct {
        QByteArray head;
        const char* reader;
    } heads[] = {
        {QByteArray("GIF89a\x01\x00", 8), "gif"},
        {QByteArray("GIF87a", 6), "gif"},
        {QByteArray("MM\x00*", 4), "tiff"},
        {QByteArray("RIFF\x10\x00\x00\x00WAVE", 12), ""},  // a sound, not a WebP
        {QByteArray("RIFF", 4), ""},                       // too short to tell
        {QByteArray("P7", 2), ""},
        {QByteArray(), ""},
        {QByteArray("\xFF\xD8", 2), ""},
    };
    for (const auto& h : heads) {
        SCOPED_TRACE(h.head.toHex().toStdString());
        EXPECT_EQ(PictureFormat::readerFor(h.head), QByteArray(h.reader));
    }
}

// A picture in a format the signature does not name still shows, whatever its name says; one whose signature
// lies is refused like any broken file.
TEST(PictureFormat, WhatTheSignatureDoesNotNameIsStillRead) {
    SandBox box;
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(box.file("drawn.bmp"), "XPM"));
    writeFile(box.file("liar.bmp"), "BM" + written(image, "png"));

    const PictureDecode::Decoded drawn =
        PictureDecode::read(QFile::encodeName(box.file("drawn.bmp")), {}, 1.0);
    EXPECT_EQ(drawn.shown, QSize(6, 4));
    EXPECT_EQ(drawn.screen.pixelColor(1, 1), QColor(Qt::magenta));
    EXPECT_TRUE(PictureDecode::read(QFile::encodeName(box.file("liar.bmp")), {}, 1.0).screen.isNull());
}
