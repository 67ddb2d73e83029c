#include "platform/controls/surfaceimage.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace SurfaceImage {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

QImage make(QSize size, QImage::Format format) {
    const QImage shape(1, 1, format);
    const qsizetype bytesPerLine = (qsizetype(size.width()) * shape.depth() + 31) / 32 * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(std::max(size.height(), 0));
    // Smaller ones gain nothing; sizes Qt itself would refuse are left to it.
    if (size.isEmpty() || bytes < kLargePage || bytesPerLine > INT_MAX) return QImage(size, format);
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = nullptr;
    if (posix_memalign(&memory, kLargePage, rounded) != 0) return QImage(size, format);
    // Only advice: where large pages are off, the memory is ordinary memory.
    madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format, std::free,
                 memory);
    if (image.isNull()) std::free(memory);
    return image;
}

}  // namespace SurfaceImage
