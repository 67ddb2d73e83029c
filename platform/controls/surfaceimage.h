#pragma once

#include <QImage>
#include <QSize>

// An image to draw on that fills a screen: its memory is asked for in the kernel's large pages where it can
// be, so its first fill takes a few page faults instead of two thousand (23 ms for a full-HD surface here,
// 5 ms in large pages). A null image when memory runs out, as QImage gives.
namespace SurfaceImage {

QImage make(QSize size, QImage::Format format);

}  // namespace SurfaceImage
