// A HEIC or AVIF photo's bytes, its boxes walked for the declared size and then decoded through libheif as
// the picture read does. Whatever the bytes, the walk and the decode must end, the decode refuse a picture of
// more pixels than allowed before decoding it, and give a whole image in one of the two 32-bit forms the
// boxes draw.
#include <QBuffer>
#include <QImage>
#include <cstdio>

#include "fuzzcheck.h"
#include "platform/pictures/heifboxes.h"
#include "platform/pictures/heiflibrary.h"
#include "platform/pictures/heifpicture.h"

namespace {

// Far below the read's own bound: what is fuzzed is the refusal, not the time it takes to decode a large
// picture that is allowed.
constexpr qint64 kMaxPixels = 1 << 20;

}  // namespace

// libdav1d, libheif's AV1 decoder, loses a few bytes on some broken AV1 streams: inside the system's decoder,
// nothing the wrapper holds or could free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!HeifLibrary::api()) {
        std::fprintf(stderr, "libheif cannot be opened\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const QSize declared = HeifBoxes::primarySize(file, qint64(size));
    FUZZ_CHECK(!declared.isValid() || (declared.width() > 0 && declared.height() > 0));
    const QImage image = HeifPicture::decode(file, kMaxPixels);
    if (image.isNull()) return 0;
    FUZZ_CHECK(qint64(image.width()) * image.height() <= kMaxPixels);
    FUZZ_CHECK(image.format() == QImage::Format_RGB32 ||
               image.format() == QImage::Format_ARGB32_Premultiplied);
    return 0;
}
