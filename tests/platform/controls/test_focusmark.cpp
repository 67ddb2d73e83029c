#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/controls/focusmark.h"

namespace {

const QColor kBehind(0x80, 0x80, 0x80);

// The colour of a line of device pixels, or an invalid colour when the line is not of one colour.
QColor colourOf(const QImage& image, QPoint from, QPoint step, int length) {
    const QColor first = image.pixelColor(from);
    for (int i = 1; i < length; ++i)
        if (image.pixelColor(from + i * step) != first) return {};
    return first;
}

}  // namespace

// The focus mark is the same ring on all four sides, each of its three rings (black, white, black) a whole
// pixel of the screen wide, at the screen scales desktops use, with or without the control's painter
// smoothing edges, and wherever the control's painter stands.
TEST(FocusMark, TheRingsAreAlikeOnAllFourSides) {
    const struct {
        qreal scale;
        bool antialiased;
        QPoint origin;  // where the painter's area starts in the picture
    } cases[] = {
        {1.0, false, {0, 0}}, {1.0, true, {0, 0}},  {2.0, false, {0, 0}}, {2.0, true, {0, 0}},
        {3.0, false, {0, 0}}, {1.5, false, {0, 0}}, {1.0, false, {3, 2}}, {2.0, true, {3, 2}},
    };
    const QSize area(14, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.antialiased ? ", smoothed" : "")
                                        << ", at " << c.origin.x() << "," << c.origin.y());
        QImage image((area + QSize(2 * c.origin.x(), 2 * c.origin.y())) * c.scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(c.scale);
        image.fill(kBehind);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.translate(c.origin);
            FocusMark::paint(painter, QRect(QPoint(), area));
        }
        const QRect mark(c.origin * c.scale, area * c.scale);
        const int ring = qRound(c.scale);
        const QColor expected[] = {Qt::black, Qt::white, Qt::black, kBehind};
        // From the edge inwards: the row or column at each depth is one colour on each side, the same on all.
        for (int depth = 0; depth <= 3 * ring; ++depth) {
            SCOPED_TRACE(depth);
            const int across = mark.width() - 2 * depth, down = mark.height() - 2 * depth;
            const QColor sides[] = {
                colourOf(image, mark.topLeft() + QPoint(depth, depth), {1, 0}, across),
                colourOf(image, mark.bottomLeft() + QPoint(depth, -depth), {1, 0}, across),
                colourOf(image, mark.topLeft() + QPoint(depth, depth), {0, 1}, down),
                colourOf(image, mark.topRight() + QPoint(-depth, depth), {0, 1}, down),
            };
            for (const QColor& side : sides)
                EXPECT_EQ(side.name().toStdString(), expected[depth / ring].name().toStdString());
        }
        // Nothing is drawn outside the area.
        for (const QPoint outside : {mark.topLeft() - QPoint(1, 1), mark.bottomRight() + QPoint(1, 1)}) {
            if (!image.rect().contains(outside)) continue;
            EXPECT_EQ(image.pixelColor(outside).name().toStdString(), kBehind.name().toStdString());
        }
    }
}
