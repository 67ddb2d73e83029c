#include "platform/controls/focusmark.h"

#include <QPainter>
#include <algorithm>

namespace FocusMark {

void paint(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setClipping(false);
    // Filled in device pixels, each ring as wide as a pixel at the screen's scale: a stroked one-pixel line
    // at a scale above one (a HiDPI screen) lands on a fraction of a pixel, a ring thicker on the right and
    // at the bottom than on the left and at the top, the outer one cut off at the far edges.
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = toDevice.mapRect(QRectF(area)).toRect();
    const int width = std::max(1, qRound(toDevice.m11()));
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    const QColor rings[] = {Qt::black, Qt::white, Qt::black};
    for (int i = 0; i < 3; ++i) {
        const QRect ring = device.adjusted(i * width, i * width, -i * width, -i * width);
        if (ring.width() <= 0 || ring.height() <= 0) break;
        painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), width), rings[i]);
        painter.fillRect(QRect(ring.left(), ring.bottom() - width + 1, ring.width(), width), rings[i]);
        painter.fillRect(QRect(ring.left(), ring.top(), width, ring.height()), rings[i]);
        painter.fillRect(QRect(ring.right() - width + 1, ring.top(), width, ring.height()), rings[i]);
    }
    painter.restore();
}

}  // namespace FocusMark
