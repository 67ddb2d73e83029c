// A picture file's first bytes, told apart by their signature, as the picture read does with the first
// kHeadBytes. Whatever the bytes, a HEIF answer must be what HeifPicture says of them, and the reader named
// must be one of those the read knows.
#include <QByteArray>
#include <algorithm>

#include "fuzzcheck.h"
#include "platform/pictures/heifpicture.h"
#include "platform/pictures/pictureformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArrayView head :
         {bytes.first(std::min<qsizetype>(bytes.size(), PictureFormat::kHeadBytes)), bytes}) {
        const QByteArray reader = PictureFormat::readerFor(head);
        static const QByteArray known[] = {
            "", "jpeg", "png", "gif", "bmp", "webp", "tiff", "ppm", PictureFormat::kHeif};
        FUZZ_CHECK(std::find(std::begin(known), std::end(known), reader) != std::end(known));
        if (HeifPicture::isHeif(head)) FUZZ_CHECK(!reader.isEmpty());
        if (reader == PictureFormat::kHeif) FUZZ_CHECK(HeifPicture::isHeif(head));
    }
    return 0;
}
