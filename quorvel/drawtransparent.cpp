#include "quorvel/drawtransparent.h"

#include "platform/controls/picturebox.h"
#include "quorvel/rasterops.h"

namespace QUORVEL1 {

void DrawTransparent(QWidget* destination, const QImage& source, int x, int y, quint32 keyColour) {
    auto* box = qobject_cast<PictureBox*>(destination);
    if (!box || source.isNull()) return;
    // Parts outside the box are clipped by the box; the source's offset follows a negative x or y.
    const QRect area = QRect(x, y, source.width(), source.height()) & box->rect();
    if (area.isEmpty()) return;

    // A 32-bit source is read where it lies; others are converted once for this call.
    QImage converted;
    const QImage* pixels = &source;
    switch (source.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            converted = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
            if (converted.isNull()) return;
            pixels = &converted;
            break;
    }

    QImage& surface = box->drawingSurface(area);
    if (surface.isNull()) return;
    // Drawing a box's surface onto itself reads from a copy, as the rows would overlap.
    if (pixels == &surface) {
        converted = surface.copy();
        pixels = &converted;
    }

    // Key colour 0x00BBGGRR as the surface's 0xRRGGBB.
    const quint32 keyRgb = ((keyColour & 0xFF) << 16) | (keyColour & 0xFF00) | ((keyColour >> 16) & 0xFF);
    const QImage::Format format = pixels->format();
    const bool opaque = format == QImage::Format_RGB32;
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;

    uchar* target = surface.bits();
    const qsizetype targetStride = surface.bytesPerLine();
    const uchar* from = pixels->constBits();
    const qsizetype fromStride = pixels->bytesPerLine();
    const int fromX = area.x() - x;
    const int fromY = area.y() - y;
    for (int row = 0; row < area.height(); ++row) {
        auto* out = reinterpret_cast<quint32*>(target + (area.y() + row) * targetStride) + area.x();
        const auto* in = reinterpret_cast<const quint32*>(from + (fromY + row) * fromStride) + fromX;
        if (opaque) {
            RasterOps::keyedCopy(out, in, area.width(), keyRgb);
        } else {
            RasterOps::keyedCopyAlpha(out, in, area.width(), keyRgb, premultiplied);
        }
    }
    box->update(area);
}

}  // namespace QUORVEL1
