#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <vector>

#include "eventually.h"
#include "platform/controls/picturebox.h"
#include "quorvel/drawtransparent.h"
#include "rasterreference.h"

using namespace RasterReference;

namespace {

constexpr quint32 white = 0x00FFFFFF;  // key colours as 0x00BBGGRR
constexpr QRgb grey = 0xFF808080;      // pixels as the surface holds them, 0xAARRGGBB
constexpr QRgb blue = 0xFF0000FF;

// The keyed drawing done as it is defined: whole-rectangle raster copies between colour and one-bit surfaces,
// built from the operations and the one-bit rule alone. The routine under test fuses them into one pass.
void drawBySteps(QImage& destination, const QImage& sourceImage, int x, int y, quint32 keyRgb) {
    const QImage source = sourceImage.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    const auto count = std::size_t(w) * h;
    std::vector<quint32> src(count), mask(count), inverse(count), result(count);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) src[j * w + i] = source.pixel(i, j) & 0xFFFFFF;
    const auto inside = [&](int i, int j) { return destination.rect().contains(x + i, y + j); };

    const std::vector<quint32> save = src;  // save: SRCCOPY
    for (std::size_t k = 0; k < count; ++k) {
        // mask: colour onto one bit, with the source's background colour set to the key
        mask[k] = combine(SRCCOPY, toOneBit(src[k], keyRgb), 0) & 1;
        inverse[k] = combine(NOTSRCCOPY, mask[k], inverse[k]) & 1;
    }
    for (int j = 0; j < h; ++j)  // background: SRCCOPY from the destination
        for (int i = 0; i < w; ++i)
            result[j * w + i] = inside(i, j) ? destination.pixel(x + i, y + j) & 0xFFFFFF : 0;
    for (std::size_t k = 0; k < count; ++k) {
        result[k] = combine(SRCAND, fromOneBit(mask[k]), result[k]) & 0xFFFFFF;
        src[k] = combine(SRCAND, fromOneBit(inverse[k]), src[k]) & 0xFFFFFF;
        result[k] = combine(SRCPAINT, src[k], result[k]) & 0xFFFFFF;
    }
    for (int j = 0; j < h; ++j)  // result onto the destination: SRCCOPY, clipped by the destination
        for (int i = 0; i < w; ++i)
            if (inside(i, j)) destination.setPixel(x + i, y + j, 0xFF000000 | result[j * w + i]);
    src = save;
}

quint32 bgrToRgb(quint32 bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

// Empty when equal, else where and how they first differ.
std::string difference(const QImage& got, const QImage& expected) {
    if (got.size() != expected.size()) return "sizes differ";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return QString("at %1,%2: %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16)
                    .toStdString();
    return {};
}

// A box of the given size whose surface holds the given pixels.
void fill(PictureBox& box, const QImage& pixels) {
    box.resize(pixels.size());
    QPainter(&box.surface()).drawImage(0, 0, pixels);
}

QImage filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// A source whose pixel colour tells its place, so a misplaced copy shows.
QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 16, y * 16, 0x40));
    return image;
}

}  // namespace

// The fused routine against the copies it stands for, over random pictures with the key and near-key colours,
// for source formats that need converting and places clipped at every edge.
TEST(DrawTransparent, MatchesTheStepByStepCopies) {
    QRandomGenerator random(9);
    const auto randomPicture = [&](int w, int h, quint32 keyRgb) {
        QImage image(w, h, QImage::Format_RGB32);
        const QRgb choices[] = {keyRgb, keyRgb ^ 1, 0x000000, 0xFFFFFF, 0x123456, 0xFEFFFF};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 pick = random.bounded(7);  // few enough colours for an 8-bit palette
                image.setPixel(x, y, 0xFF000000 | (pick < 6 ? choices[pick] : random.generate()));
            }
        return image;
    };
    const QPoint places[] = {{0, 0},   {5, 7},    {20, 25}, {-10, -5}, {40, -10}, {-30, 30},
                             {13, 17}, {-36, 39}, {50, 0},  {0, -23},  {-37, 0}};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                      QImage::Format_Indexed8, QImage::Format_RGB16};
    PictureBox box;
    for (const quint32 key : {white, 0x000000FFu, 0x00000000u, 0x00563412u}) {
        const quint32 keyRgb = bgrToRgb(key);
        const QImage background = randomPicture(50, 40, keyRgb);
        QImage picture = randomPicture(37, 23, keyRgb);
        for (const QImage::Format format : formats) {
            // Sixteen-bit colour cannot hold every colour: the pixels it can are what is drawn.
            if (format == QImage::Format_RGB16)
                picture = picture.convertToFormat(format).convertToFormat(QImage::Format_RGB32);
            const QImage source = picture.convertToFormat(format);
            ASSERT_EQ(source.convertToFormat(QImage::Format_RGB32), picture);
            for (const QPoint& at : places) {
                SCOPED_TRACE(QString("key %1, format %2, at %3,%4")
                                 .arg(key, 6, 16)
                                 .arg(format)
                                 .arg(at.x())
                                 .arg(at.y())
                                 .toStdString());
                fill(box, background);
                QImage expected = background;
                drawBySteps(expected, source, at.x(), at.y(), keyRgb);
                QUORVEL1::DrawTransparent(&box, source, at.x(), at.y(), key);
                EXPECT_EQ(difference(box.image(), expected), "");
            }
        }
    }
}

TEST(DrawTransparent, KeysOutOnlyTheExactColour) {
    struct Case {
        const char* name;
        QRgb source;  // the whole source is this colour
        quint32 key;  // 0x00BBGGRR
        bool drawn;
    };
    const Case cases[] = {
        {"all of the key colour: nothing changes", 0xFFFFFFFF, white, false},
        {"no key colour: copied", blue, white, true},
        {"near white 0x00FEFFFF is drawn", 0xFFFFFFFE, white, true},
        {"near white the other way", 0xFFFEFFFF, white, true},
        {"key red as 0x000000FF", 0xFFFF0000, 0x000000FF, false},
        {"key 0x00FF0000 is blue, not red", 0xFFFF0000, 0x00FF0000, true},
        {"black key", 0xFF000000, 0x00000000, false},
        {"a colour's alpha byte is not compared", 0x00FFFFFF, white, false},
    };
    PictureBox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(box, filled(8, 8, grey));
        QImage expected = filled(8, 8, grey);
        if (c.drawn) QPainter(&expected).fillRect(2, 3, 4, 4, QColor::fromRgb(c.source | 0xFF000000));
        QImage source(4, 4, QImage::Format_RGB32);
        // Written directly: fill() and setPixel() would set the alpha byte that RGB32 does not use.
        std::fill_n(reinterpret_cast<quint32*>(source.bits()), 16, c.source);
        QUORVEL1::DrawTransparent(&box, source, 2, 3, c.key);
        EXPECT_EQ(difference(box.image(), expected), "");
    }
}

TEST(DrawTransparent, ClipsAtEachEdge) {
    const QImage source = gradient(4, 4);
    PictureBox box;
    for (const QPoint& at :
         {QPoint(-2, 0), QPoint(0, -2), QPoint(6, 2), QPoint(2, 6), QPoint(-3, -3), QPoint(6, 6),
          QPoint(-2, 6), QPoint(8, 0), QPoint(0, 8), QPoint(-4, 0), QPoint(0, -4)}) {
        SCOPED_TRACE(QString("at %1,%2").arg(at.x()).arg(at.y()).toStdString());
        fill(box, filled(8, 8, grey));
        QUORVEL1::DrawTransparent(&box, source, at.x(), at.y(), white);
        const QImage shown = box.image();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const QPoint from = QPoint(x, y) - at;
                const bool covered = QRect(0, 0, 4, 4).contains(from);
                ASSERT_EQ(shown.pixel(x, y), covered ? source.pixel(from) : grey) << x << "," << y;
            }
    }
}

TEST(DrawTransparent, LeavesTheSourceUnchanged) {
    PictureBox box;
    fill(box, filled(8, 8, grey));
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        QImage source = gradient(6, 6);
        source.setPixel(1, 1, 0xFFFFFFFF);
        source = source.convertToFormat(format);
        const QImage before = source.copy();
        const uchar* bits = source.constBits();
        QUORVEL1::DrawTransparent(&box, source, -1, 3, white);
        EXPECT_EQ(source, before);
        EXPECT_EQ(source.constBits(), bits);
    }
    // A box's own surface as the source: read before it is written.
    fill(box, gradient(8, 8));
    const QImage before = box.image().copy();
    QUORVEL1::DrawTransparent(&box, box.surface(), 1, 1, white);
    QImage expected = before;
    QPainter(&expected).drawImage(1, 1, before);
    EXPECT_EQ(difference(box.image(), expected), "");
}

TEST(DrawTransparent, TransparentPixelsCountAsLaidOverTheKey) {
    struct Case {
        const char* name;
        QImage::Format format;
        QRgb source;
        QRgb shown;  // over grey, key white
    };
    const Case cases[] = {
        {"transparent", QImage::Format_ARGB32, 0x00000000, grey},
        {"transparent, premultiplied", QImage::Format_ARGB32_Premultiplied, 0x00000000, grey},
        {"opaque", QImage::Format_ARGB32, blue, blue},
        {"half black over white", QImage::Format_ARGB32, 0x80000000, 0xFF7F7F7F},
        {"half black over white, premultiplied", QImage::Format_ARGB32_Premultiplied, 0x80000000, 0xFF7F7F7F},
        {"half white over white is the key", QImage::Format_ARGB32, 0x80FFFFFF, grey},
        {"opaque white is the key", QImage::Format_ARGB32_Premultiplied, 0xFFFFFFFF, grey},
    };
    PictureBox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(box, filled(4, 4, grey));
        QUORVEL1::DrawTransparent(&box, filled(2, 2, c.source, c.format), 1, 1, white);
        EXPECT_EQ(box.image().pixel(1, 1), c.shown);
        EXPECT_EQ(box.image().pixel(0, 0), grey);
    }
}

TEST(DrawTransparent, DrawsNothingButOnAPictureBox) {
    const QImage source = filled(4, 4, blue);
    QLabel label("label");
    label.resize(20, 20);
    const QImage before = label.grab().toImage();
    QUORVEL1::DrawTransparent(&label, source, 0, 0, white);
    EXPECT_EQ(label.grab().toImage(), before);
    QUORVEL1::DrawTransparent(nullptr, source, 0, 0, white);

    PictureBox empty;  // no room to draw in
    empty.resize(0, 0);
    QUORVEL1::DrawTransparent(&empty, source, 0, 0, white);
    PictureBox box;
    fill(box, filled(4, 4, grey));
    QUORVEL1::DrawTransparent(&box, QImage(), 0, 0, white);
    EXPECT_EQ(difference(box.image(), filled(4, 4, grey)), "");
}

// The stage keeps no drawing: the drawing shows without more ado and goes at the stage's next repaint.
TEST(DrawTransparent, ShowsOnTheBoxUntilItRepaints) {
    PictureBox stage;
    stage.setBackColor(0x0000FF00);
    stage.resize(40, 30);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    const auto screenPixel = [&](int x, int y) {
        return stage.screen()->grabWindow(stage.winId()).toImage().pixel(x, y);
    };
    QUORVEL1::DrawTransparent(&stage, filled(10, 10, blue), 0, 0, white);
    EXPECT_EVENTUALLY_EQ(screenPixel(5, 5), blue, 5000);
    stage.refresh();
    EXPECT_EQ(screenPixel(5, 5), 0xFF00FF00);
    EXPECT_EQ(stage.image().pixel(5, 5), 0xFF00FF00);

    QUORVEL1::DrawTransparent(&stage, filled(10, 10, blue), 0, 0, white);
    EXPECT_EVENTUALLY_EQ(screenPixel(5, 5), blue, 5000);
    stage.setBackColor(0x000000FF);  // red
    EXPECT_EQ(screenPixel(5, 5), 0xFFFF0000);
    EXPECT_EQ(stage.image().pixel(5, 5), 0xFFFF0000);
}
