#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "eventually.h"
#include "picturefiles.h"
#include "platform/controls/picturebox.h"
#include "testutils.h"

namespace {

constexpr quint32 green = 0x0000FF00;  // 0x00BBGGRR
constexpr QRgb red = 0xFFFF0000;       // 0xAARRGGBB, as the surface holds it
constexpr QRgb blue = 0xFF0000FF;

QImage solid(QImage::Format format, QColor colour) {
    QImage image(16, 16, format);
    image.fill(colour);
    return image;
}

QRgb screenPixel(QWidget& window, int x, int y) {
    return window.screen()->grabWindow(window.winId()).toImage().pixel(x, y);
}

}  // namespace

// Whatever cannot be read as a picture of a size that can be held returns false and leaves the picture, the
// box's size and its surface as they were, quickly and without reading special files.
TEST(PictureBox, RefusesWhatIsNoPictureOrTooBigAndKeepsTheOld) {
    SandBox box({"folder.bmp/"});
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::red).save(box.file("red.bmp"), "BMP"));
    QFile redFile(box.file("red.bmp"));
    ASSERT_TRUE(redFile.open(QIODevice::ReadOnly));
    writeFile(box.file("cut-header.bmp"), redFile.read(20));
    writeFile(box.file("broken.bmp"), "not a picture");
    writeFile(box.file("empty.bmp"), "");
    writeFile(box.file("bomb.bmp"), bmpHeader(50000, 50000));
    writeFile(box.file("bomb.png"), makePng(50000, 50000, false));
    // A whole, valid picture of 144 megapixels in a few kilobytes: over the limit though it would decode.
    const QByteArray big = makePng(12000, 12000, true);
    ASSERT_LT(big.size(), 100'000);
    writeFile(box.file("over-limit.png"), big);
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.bmp")).constData(), 0600), 0);
    // Readers that would read these to their end are stopped by the bytes a picture may cost.
    constexpr qint64 huge = qint64(8) << 30;
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("zeros.jpg"), "\xFF\xD8\xFF\xE0", huge));
    ASSERT_NO_FATAL_FAILURE(
        writeHugeFile(box.file("zeros.gif"), QByteArray("GIF89a\x40\x00\x40\x00", 10), huge));
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("zeros.tif"), QByteArray("II*\0", 4), huge));

    PictureBox pic;
    pic.setAutoSize(true);
    pic.setBackColor(green);
    ASSERT_TRUE(pic.loadPicture("c:\\red.bmp"));
    for (const char* bad :
         {"c:\\broken.bmp", "c:\\empty.bmp", "c:\\cut-header.bmp", "c:\\bomb.bmp", "c:\\bomb.png",
          "c:\\over-limit.png", "c:\\pipe.bmp", "c:\\folder.bmp", "c:\\missing.bmp", "z:\\proc\\self\\status",
          "z:\\dev\\zero", "q:\\x.bmp", "not a path", "c:\\zeros.jpg", "c:\\zeros.gif", "c:\\zeros.tif"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pic.loadPicture(bad));
        EXPECT_EQ(pic.picture().size(), QSize(16, 16));
        EXPECT_EQ(pic.picture().pixel(0, 0), red);
        EXPECT_EQ(pic.size(), QSize(16, 16));
        EXPECT_EQ(pic.image().pixel(15, 15), red);
    }
}

TEST(PictureBox, SurfaceHoldsBackgroundAndPictureInPixels) {
    SandBox box;
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::red).save(box.file("red.bmp"), "BMP"));
    PictureBox pic;
    pic.resize(40, 30);
    pic.setBackColor(0xFF000000 | green);  // the high byte is not part of a colour
    EXPECT_EQ(pic.backColor(), green);
    ASSERT_TRUE(pic.loadPicture("c:\\red.bmp"));
    EXPECT_EQ(pic.size(), QSize(40, 30));  // no auto size

    const QImage& surface = pic.surface();
    EXPECT_EQ(surface.format(), QImage::Format_RGB32);
    EXPECT_EQ(surface.size(), QSize(40, 30));
    EXPECT_EQ(surface.pixel(0, 0), red);
    EXPECT_EQ(surface.pixel(15, 15), red);
    EXPECT_EQ(surface.pixel(16, 0), 0xFF00FF00);
    EXPECT_EQ(surface.pixel(39, 29), 0xFF00FF00);

    pic.setBackColor(0x00FF0000);  // blue as 0x00BBGGRR
    EXPECT_EQ(pic.image().pixel(20, 20), blue);
    EXPECT_EQ(pic.image().pixel(0, 0), red);
    EXPECT_EQ(pic.surface().pixel(39, 0), blue);

    pic.setAutoSize(true);
    EXPECT_EQ(pic.size(), QSize(16, 16));
    EXPECT_EQ(pic.surface().size(), QSize(16, 16));
}

// The surface made ahead on a thread is the one drawn on, painted with the background first; one made before
// the box changed size gives way to a surface of the new size.
TEST(PictureBox, PreparedSurfaceIsDrawnOnAtTheBoxsSize) {
    for (const QSize later : {QSize(1024, 768), QSize(300, 200)}) {
        PictureBox pic;
        pic.resize(1024, 768);  // above the large-page size
        pic.setBackColor(green);
        pic.prepareSurface();
        pic.prepareSurface();  // asked again while the first is made: one surface
        pic.resize(later);
        const QImage& surface = pic.surface();
        EXPECT_EQ(surface.size(), later);
        EXPECT_EQ(surface.pixel(0, 0), 0xFF00FF00);
        EXPECT_EQ(surface.pixel(later.width() - 1, later.height() - 1), 0xFF00FF00);
    }
}

// A picture asked for is decoded off the window's thread; only the latest request shows, and a refused or
// cancelled one leaves the picture as it was.
TEST(PictureBox, RequestedPicturesAreDecodedAsideAndOnlyTheLatestShows) {
    SandBox box;
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::red).save(box.file("red.bmp"), "BMP"));
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::blue).save(box.file("blue.png"), "PNG"));
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("zeros.jpg"), "\xFF\xD8\xFF\xE0", qint64(8) << 30));
    PictureBox pic;
    pic.setAutoSize(true);
    QStringList done;
    const auto note = [&](const char* name) {
        return [&done, name](bool shown) { done << QStringLiteral("%1 %2").arg(name).arg(shown); };
    };

    ASSERT_TRUE(pic.requestPicture("c:\\zeros.jpg", {}, note("zeros")));
    ASSERT_TRUE(pic.requestPicture("c:\\red.bmp", {}, note("red")));
    EXPECT_TRUE(done.isEmpty());  // never answered before the event loop runs
    EXPECT_EVENTUALLY(done.contains("red 1"), 5000);
    // The zeros, when the thread had begun them before red was asked for (a slow machine), are finished and
    // answered first, and cannot be shown.
    EXPECT_TRUE(done == QStringList{"red 1"} || done == (QStringList{"zeros 0", "red 1"}))
        << done.join(", ").toStdString();
    EXPECT_EQ(pic.picture().pixel(0, 0), red);
    EXPECT_EQ(pic.size(), QSize(16, 16));

    done.clear();
    EXPECT_FALSE(pic.requestPicture("c:\\missing.bmp", {}, note("missing")));
    ASSERT_TRUE(pic.requestPicture("c:\\blue.png", {}, note("blue")));
    pic.cancelPicture();
    ASSERT_TRUE(pic.requestPicture("c:\\zeros.jpg", {}, note("zeros")));
    EXPECT_EVENTUALLY_EQ(done, QStringList{"zeros 0"}, 5000);
    QTest::qWait(100);
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(pic.picture().pixel(0, 0), red);
}

// A picture read ahead answers the request for it (same file, same room) at once, without reading the file
// again; a request for another room reads it afresh.
TEST(PictureBox, APictureReadAheadAnswersItsRequest) {
    SandBox box;
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::red).save(box.file("next.bmp"), "BMP"));
    PictureBox pic;
    pic.readAhead("c:\\next.bmp", QSize(100, 100));
    QTest::qWait(500);  // a 16 x 16 picture takes well under a millisecond
    ASSERT_TRUE(solid(QImage::Format_RGB32, Qt::blue).save(box.file("next.bmp"), "BMP"));
    bool shown = false;
    ASSERT_TRUE(pic.requestPicture("c:\\next.bmp", QSize(100, 100), [&](bool ok) { shown = ok; }));
    EXPECT_EVENTUALLY(shown, 5000);
    EXPECT_EQ(pic.picture().pixel(0, 0), red);  // as read ahead
    shown = false;
    ASSERT_TRUE(pic.requestPicture("c:\\next.bmp", QSize(50, 50), [&](bool ok) { shown = ok; }));
    EXPECT_EVENTUALLY(shown, 5000);
    EXPECT_EQ(pic.picture().pixel(0, 0), blue);
}

// Drawing shows at the next paint; without persistent drawing a later repaint puts the background back over
// it, where it repaints; with it, only a new background clears it. Taking a picture of the box is no repaint.
TEST(PictureBox, DrawingIsLostOnRepaintUnlessKept) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "persistent drawing" : "no persistent drawing");
        PictureBox pic;
        pic.setBackColor(green);
        pic.setAutoRedraw(kept);
        pic.resize(40, 30);
        pic.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pic));

        const QRect a(2, 2, 5, 5), b(30, 20, 5, 5);
        for (const QRect& spot : {a, b}) QPainter(&pic.drawingSurface(spot)).fillRect(spot, QColor(blue));
        pic.update();
        EXPECT_EVENTUALLY_EQ(screenPixel(pic, 3, 3), blue, 5000);
        EXPECT_EQ(screenPixel(pic, 31, 21), blue);
        pic.grab();
        EXPECT_EQ(pic.image().pixel(3, 3), blue);

        pic.repaint(a);
        EXPECT_EQ(pic.image().pixel(3, 3), kept ? blue : 0xFF00FF00);
        EXPECT_EQ(screenPixel(pic, 3, 3), kept ? blue : 0xFF00FF00);
        EXPECT_EQ(pic.image().pixel(31, 21), blue);  // not repainted yet

        pic.refresh();
        EXPECT_EQ(screenPixel(pic, 31, 21), kept ? blue : 0xFF00FF00);
        EXPECT_EQ(pic.image().pixel(31, 21), kept ? blue : 0xFF00FF00);

        pic.surface().fill(QColor(blue));
        pic.update();
        EXPECT_EVENTUALLY_EQ(screenPixel(pic, 20, 15), blue, 5000);
        pic.setBackColor(green);
        EXPECT_EQ(screenPixel(pic, 20, 15), 0xFF00FF00);
        EXPECT_EQ(pic.image().pixel(20, 15), 0xFF00FF00);
    }
}

// A click is a left press and release both over the box; the release after a double-click is no click.
TEST(PictureBox, ClicksOnTheLeftButtonsRelease) {
    enum Step { Press, Release, ReleaseOutside, RightPress, RightRelease, DoubleClick };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> clicksAfterEach;
    } cases[] = {
        {"press alone", {Press}, {0}},
        {"press and release", {Press, Release}, {0, 1}},
        {"release off the box", {Press, ReleaseOutside}, {0, 0}},
        {"release with no press", {Release}, {0}},
        {"right button", {RightPress, RightRelease}, {0, 0}},
        {"right release while left is down", {Press, RightPress, RightRelease, Release}, {0, 0, 0, 1}},
        {"double-click", {Press, Release, DoubleClick, Release}, {0, 1, 1, 1}},
        {"click after a double-click",
         {Press, Release, DoubleClick, Release, Press, Release},
         {0, 1, 1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBox pic;
        pic.resize(20, 20);
        pic.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pic));
        QSignalSpy clicks(&pic, &PictureBox::click);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const QPoint at(5, 5);
            switch (c.steps[i]) {
                case Press:
                    QTest::mousePress(&pic, Qt::LeftButton, {}, at);
                    break;
                case Release:
                    QTest::mouseRelease(&pic, Qt::LeftButton, {}, at);
                    break;
                case ReleaseOutside:
                    QTest::mouseRelease(&pic, Qt::LeftButton, {}, QPoint(25, 5));
                    break;
                case RightPress:
                    QTest::mousePress(&pic, Qt::RightButton, {}, at);
                    break;
                case RightRelease:
                    QTest::mouseRelease(&pic, Qt::RightButton, {}, at);
                    break;
                case DoubleClick: {
                    // In place of the second press, as the window system delivers it.
                    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), pic.mapToGlobal(QPointF(at)),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(&pic, &event);
                    break;
                }
            }
            EXPECT_EQ(clicks.count(), c.clicksAfterEach[i]) << "after step " << i;
        }
    }
}

// A stage larger than its window (laid out from the window's outer size) ends at the window's edge.
TEST(PictureBox, AReleaseOutsideTheWindowIsNoClick) {
    QWidget window;
    window.resize(20, 20);
    auto* stage = new PictureBox(&window);
    stage->setGeometry(0, 0, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(stage, &PictureBox::click);
    QTest::mousePress(stage, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(stage, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mousePress(stage, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(stage, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(PictureBox, LoadsByDrivePathAndSizesItself) {
    SandBox box;
    const EnvGuard c("DRIVE_C", QFile::encodeName(box.path()));
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(box.file("red.bmp"), "BMP"));
    ASSERT_TRUE(image.save(box.file("png-with-bmp-extension.bmp"), "PNG"));
    writeFile(box.file("broken.bmp"), "not a picture");
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.bmp")).constData(), 0600), 0);
    // Readers that would read these to their end are stopped by the bytes a picture may cost.
    constexpr qint64 huge = qint64(8) << 30;
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("zeros.jpg"), "\xFF\xD8\xFF\xE0", huge));
    ASSERT_NO_FATAL_FAILURE(
        writeHugeFile(box.file("zeros.gif"), QByteArray("GIF89a\x40\x00\x40\x00", 10), huge));
    ASSERT_NO_FATAL_FAILURE(writeHugeFile(box.file("zeros.tif"), QByteArray("II*\0", 4), huge));

    PictureBox pic;
    pic.setAutoSize(true);
    EXPECT_TRUE(pic.loadPicture("c:\\red.bmp"));
    EXPECT_EQ(pic.size(), QSize(16, 12));
    EXPECT_TRUE(pic.loadPicture("C:\\png-with-bmp-extension.bmp"));
    // Failures keep the picture there was.
    for (const char* bad : {"c:\\broken.bmp", "c:\\missing.bmp", "c:\\pipe.bmp", "q:\\x.bmp"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pic.loadPicture(bad));
        EXPECT_EQ(pic.picture().pixelColor(0, 0), QColor(Qt::red));
    }
    pic.setBackColor(0x0000FF00);  // pure green, 0x00BBGGRR
    EXPECT_EQ(pic.backColor(), 0x0000FF00u);
}
