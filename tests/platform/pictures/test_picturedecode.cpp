#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include "deepfolder.h"
#include "heiffiles.h"
#include "picturefiles.h"
#include "platform/pictures/picturedecode.h"
#include "platform/pictures/pictureformat.h"
#include "testutils.h"

namespace {

constexpr QRgb red = 0xFFFF0000;  // 0xAARRGGBB
constexpr QRgb blue = 0xFF0000FF;

PictureDecode::Decoded read(const QString& path, const QSize& fit = {}) {
    return PictureDecode::read(QFile::encodeName(path), fit, 1.0);
}

QImage solid(QImage::Format format, QColor colour) {
    QImage image(16, 16, format);
    image.fill(colour);
    return image;
}

bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// A picture whose left half is red and right half blue, saved in a format by its writer.
QByteArray halves(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(red);
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, QColor(blue));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// The image plugins this process has opened, by file name.
QStringList openedImagePlugins() {
    QStringList names;
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/imageformats/");
        if (at < 0) continue;
        const QString name = QString::fromUtf8(line.mid(at + 14));
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

}  // namespace

TEST(PictureDecode, ReadsEachFormatByContentAsThirtyTwoBits) {
    SandBox box;
    const QColor colour(0x20, 0x40, 0x80);
    struct Case {
        const char* format;
        QImage image;
        int tolerance;  // lossy formats come back close
    };
    QImage indexed = solid(QImage::Format_RGB32, colour).convertToFormat(QImage::Format_Indexed8);
    QImage translucent = solid(QImage::Format_ARGB32, QColor(0x20, 0x40, 0x80, 0x80));
    const Case cases[] = {
        {"bmp", solid(QImage::Format_RGB32, colour), 0},  {"bmp", indexed, 0},
        {"png", solid(QImage::Format_RGB32, colour), 0},  {"png", translucent, 2},
        {"jpg", solid(QImage::Format_RGB32, colour), 8},  {"webp", solid(QImage::Format_RGB32, colour), 8},
        {"tiff", solid(QImage::Format_RGB32, colour), 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (!QImageWriter::supportedImageFormats().contains(c.format)) continue;  // plugin not installed
        // Lists name ".bmp" files whatever they hold.
        const QString name = QString("picture%1-%2.bmp").arg(++n).arg(c.format);
        ASSERT_TRUE(c.image.save(box.file(name), c.format));
        const PictureDecode::Decoded decoded = read(box.file(name));
        ASSERT_FALSE(decoded.screen.isNull());
        EXPECT_EQ(decoded.shown, QSize(16, 16));
        EXPECT_TRUE(decoded.screen.format() == QImage::Format_RGB32 ||
                    decoded.screen.format() == QImage::Format_ARGB32_Premultiplied);
        const QRgb expected = c.image.pixelColor(5, 5).rgba();
        const QRgb got = decoded.screen.pixelColor(5, 5).rgba();
        EXPECT_TRUE(near(got, expected, c.tolerance)) << std::hex << got << " for " << expected;
    }
    // Qt writes no GIF: a 1 x 1 GIF of one transparent pixel, by hand.
    writeFile(box.file("transparent-gif.bmp"),
              QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                         "\x00\x00\x02\x02\x44\x01\x00;",
                         43));
    const PictureDecode::Decoded gif = read(box.file("transparent-gif.bmp"));
    EXPECT_EQ(gif.shown, QSize(1, 1));
    EXPECT_EQ(gif.screen.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(gif.screen.pixel(0, 0)), 0);
}

// A picture whose signature names its reader opens that reader's plugin alone (a built-in one none), and
// readying the readers opens none.
TEST(PictureDecode, APictureOpensOnlyTheReaderItsSignatureNames) {
    if (!openedImagePlugins().isEmpty()) GTEST_SKIP() << "image plugins were opened before this test";
    SandBox box;
    PictureFormat::prepareReaders();
    EXPECT_EQ(openedImagePlugins(), QStringList());
    QByteArray bmp = bmpHeader(2, 2);
    bmp.append(QByteArray(16, '\x40'));
    writeFile(box.file("two.bmp"), bmp);
    ASSERT_FALSE(read(box.file("two.bmp")).screen.isNull());
    EXPECT_EQ(openedImagePlugins(), QStringList());
    writeFile(box.file("one.bmp"), QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                              35));
    ASSERT_FALSE(read(box.file("one.bmp")).screen.isNull());
    EXPECT_EQ(openedImagePlugins(), QStringList{"libqgif.so"});
}

// Phones' photos: HEIC and AVIF read through libheif, by content whatever their name, turned as their header
// says, scaled into their room, and refused when broken or too big, as other pictures are.
TEST(PictureDecode, ReadsHeicAndAvifPhotos) {
    SandBox box;
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) picture.setPixel(x, y, blue);  // red left half, blue right half
    const struct {
        const char* name;
        HeifKind kind;
        int orientation;
        QSize size;
        QRgb topLeft;
    } cases[] = {
        {"photo.heic", HeifKind::Heic, 1, {64, 32}, red},   {"photo.avif", HeifKind::Avif, 1, {64, 32}, red},
        {"turned.heic", HeifKind::Heic, 6, {32, 64}, red},  // turned a quarter clockwise: red on top
        {"upside.avif", HeifKind::Avif, 3, {64, 32}, blue}, {"named.bmp", HeifKind::Heic, 1, {64, 32}, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = makeHeif(picture, c.kind, c.orientation);
        if (bytes.isEmpty()) {
            ADD_FAILURE() << "no encoder for the fixture";
            continue;
        }
        writeFile(box.file(c.name), bytes);
        const PictureDecode::Decoded decoded = read(box.file(c.name));
        EXPECT_EQ(decoded.screen.size(), c.size);
        EXPECT_EQ(decoded.screen.format(), QImage::Format_RGB32);
        EXPECT_TRUE(near(decoded.screen.pixel(2, 2), c.topLeft, 40))
            << std::hex << decoded.screen.pixel(2, 2);
        const PictureDecode::Decoded small = read(box.file(c.name), QSize(16, 16));
        ASSERT_FALSE(small.screen.isNull());
        EXPECT_LE(small.screen.width(), 16);
        EXPECT_LE(small.screen.height(), 16);
    }
    const QByteArray heic = makeHeif(picture, HeifKind::Heic);
    ASSERT_FALSE(heic.isEmpty());
    writeFile(box.file("cut.heic"), heic.left(heic.size() / 2));
    writeFile(box.file("header-only.heic"), heic.left(40));
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("huge.heic"), heic.left(32), qint64(8) << 30));
    for (const char* bad : {"cut.heic", "header-only.heic", "huge.heic"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(read(box.file(bad)).screen.isNull());
    }
    EXPECT_TRUE(PictureFormat::searchPatterns().contains("*.heic"));
    EXPECT_TRUE(PictureFormat::searchPatterns().contains("*.avif"));
}

// A photo bigger than the room is shown whole, scaled down keeping its proportions; a smaller one keeps its
// size. JPEG is scaled as it decodes, PNG after; both end smooth and whole.
TEST(PictureFit, APictureBiggerThanItsRoomIsScaledDownWhole) {
    SandBox box;
    const struct {
        const char* name;
        const char* format;
        QSize size;
        QSize room;
        QSize shown;
    } cases[] = {
        {"wide.jpg", "jpeg", {4000, 3000}, {800, 500}, {666, 500}},
        {"tall.png", "png", {300, 1200}, {800, 600}, {150, 600}},
        {"wider.bmp", "bmp", {1000, 100}, {500, 500}, {500, 50}},
        {"small.png", "png", {200, 100}, {800, 600}, {200, 100}},
        {"exact.png", "png", {800, 600}, {800, 600}, {800, 600}},
        {"unbounded.png", "png", {900, 700}, {}, {900, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(box.file(c.name), halves(c.size.width(), c.size.height(), c.format));
        const PictureDecode::Decoded decoded = read(box.file(c.name), c.room);
        EXPECT_EQ(decoded.screen.size(), c.shown);
        EXPECT_EQ(decoded.shown, c.shown);
        const int y = c.shown.height() / 2;
        EXPECT_TRUE(near(decoded.screen.pixel(c.shown.width() / 4, y), red, 39));
        EXPECT_TRUE(near(decoded.screen.pixel(c.shown.width() * 3 / 4, y), blue, 39));
    }
}

// A picture deeper than one system call reaches is still shown: its folders are opened a piece at a time.
TEST(PictureFit, APictureBeyondPathMaxIsShown) {
    SandBox box;
    DeepFolder deep(box.path(), 5000);
    ASSERT_TRUE(deep.isValid());
    ASSERT_TRUE(deep.write("pic.png", halves(40, 20, "png")));
    EXPECT_EQ(PictureDecode::read(deep.path() + "/pic.png", {}, 1.0).screen.size(), QSize(40, 20));
}

// An uncompressed picture larger than the bytes a picture of unknown size may cost is still shown once its
// header has told its size: it may read as many bytes a pixel as four 16-bit channels take.
TEST(PictureBudget, AnUncompressedPictureLargerThanTheHeaderBytesIsShown) {
    SandBox box;
    const struct {
        const char* name;
        QSize size;
        QSize room;
        QSize shown;
    } cases[] = {
        {"48 MiB of pixels", {4096, 4096}, {512, 512}, {512, 512}},
        {"wide", {8192, 1024}, {1024, 1024}, {1024, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeros after the header: black pixels, sparse on the disk.
        const qint64 rowBytes = (qint64(c.size.width()) * 3 + 3) / 4 * 4;
        const qint64 bytes = 54 + rowBytes * c.size.height();
        ASSERT_GT(bytes, PictureDecode::kHeaderBytes);
        ASSERT_NO_FATAL_FAILURE(
            writeHugeFile(box.file("big.bmp"), bmpHeader(c.size.width(), c.size.height()), bytes));
        const PictureDecode::Decoded decoded = read(box.file("big.bmp"), c.room);
        EXPECT_EQ(decoded.shown, c.shown);
        ASSERT_EQ(decoded.screen.size(), c.shown);
        EXPECT_EQ(decoded.screen.pixel(c.shown.width() / 2, c.shown.height() / 2), 0xFF000000);
    }
}

// A GIF's size is read from its first bytes, before its reader is asked: a picture wider than tall stands as
// it was drawn, whole and the right way round, and is scaled into its room as any other.
TEST(PictureFit, AGifIsShownAtTheSizeItsFirstBytesDeclare) {
    SandBox box;
    const struct {
        QSize size;
        QSize room;
        QSize shown;
    } cases[] = {
        {{40, 10}, {}, {40, 10}},
        {{10, 40}, {}, {10, 40}},
        {{64, 16}, {32, 32}, {32, 8}},
        {{16, 64}, {32, 32}, {8, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        writeFile(box.file("drawn.bmp"), makeGif(quint16(c.size.width()), quint16(c.size.height())));
        const PictureDecode::Decoded decoded = read(box.file("drawn.bmp"), c.room);
        EXPECT_EQ(decoded.shown, c.shown);
        ASSERT_EQ(decoded.screen.size(), c.shown);
        const int y = c.shown.height() / 2;
        EXPECT_TRUE(near(decoded.screen.pixel(c.shown.width() / 4, y), red, 40));
        EXPECT_TRUE(near(decoded.screen.pixel(c.shown.width() * 3 / 4, y), blue, 40));
    }
}
