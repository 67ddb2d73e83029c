// A picture file of any format, read within its bounds as the player reads a step's picture: by content,
// through Qt's image readers or libheif, scaled into the room it is shown in. Whatever the bytes, the read
// must end within its bounds of bytes and pixels, and a picture read must fit its room in one 32-bit form.
#include <unistd.h>

#include <QByteArray>
#include <QImageReader>

#include "fuzzcheck.h"
#include "platform/pictures/picturedecode.h"
#include "platform/pictures/pictureformat.h"

namespace {

const QSize kFit(320, 240);

}  // namespace

// libdav1d, libheif's AV1 decoder, loses a few bytes on some broken AV1 streams: inside the system's decoder,
// nothing the wrapper holds or could free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PictureFormat::prepareReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the desktop's scale, 1 or 2; the rest is the file, read by its name in /proc.
    if (size < 1) return 0;
    const qreal screenRatio = data[0] & 1 ? 2.0 : 1.0;
    const int fd = memoryFile(data + 1, size - 1);
    const PictureDecode::Decoded decoded =
        PictureDecode::read(QByteArray("/proc/self/fd/") + QByteArray::number(fd), kFit, screenRatio);
    ::close(fd);
    if (decoded.screen.isNull()) return 0;
    const QImage& image = decoded.screen;
    FUZZ_CHECK(image.format() == QImage::Format_RGB32 ||
               image.format() == QImage::Format_ARGB32_Premultiplied);
    FUZZ_CHECK(decoded.shown.width() >= 1 && decoded.shown.width() <= kFit.width());
    FUZZ_CHECK(decoded.shown.height() >= 1 && decoded.shown.height() <= kFit.height());
    FUZZ_CHECK(image.width() <= decoded.shown.width() * screenRatio + 1);
    FUZZ_CHECK(image.height() <= decoded.shown.height() * screenRatio + 1);
    FUZZ_CHECK(qint64(image.width()) * image.height() <= PictureDecode::kMaxPixels);
    return 0;
}
