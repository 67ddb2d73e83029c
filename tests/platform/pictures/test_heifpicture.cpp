#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <atomic>

#include "heiffiles.h"
#include "platform/pictures/heiflibrary.h"
#include "platform/pictures/heifpicture.h"

// libheif stood in for by itself, linked in place of the loader (HeifLibrary::api), with its decode counted:
// a photo whose header declares more pixels than allowed must be refused before any pixel is decoded, not
// after decoding what may be gigabytes.

namespace {

std::atomic<int> decodes{0};

heif_error countedDecode(const heif_image_handle* handle, heif_image** image, heif_colorspace colorspace,
                         heif_chroma chroma, const heif_decoding_options* options) {
    ++decodes;
    return heif_decode_image(handle, image, colorspace, chroma, options);
}

}  // namespace

const HeifLibrary::Api* HeifLibrary::api() {
    static const Api counted = [] {
        Api api;
#define HEIF_TEST_LINKED(name) api.name = &::name;
        HEIF_LIBRARY_FUNCTIONS(HEIF_TEST_LINKED)
#undef HEIF_TEST_LINKED
        api.heif_decode_image = countedDecode;
        return api;
    }();
    return &counted;
}

TEST(HeifPicture, APhotoOfTooManyPixelsIsRefusedBeforeItIsDecoded) {
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray heic = makeHeif(picture, HeifKind::Heic);
    ASSERT_FALSE(heic.isEmpty()) << "no encoder for the fixture";
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 maxPixels;
        QSize size;  // invalid: refused without a decode
    } cases[] = {
        {"within the bound", heic, 64 * 32, {64, 32}},
        {"a pixel over it", heic, 64 * 32 - 1, {}},
        {"declaring a huge size", withDeclaredSize(heic, 40000, 30000), qint64(128) << 20, {}},
        {"declaring a pixel too many", withDeclaredSize(heic, 64, 33), 64 * 32, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        decodes = 0;
        const QImage image = HeifPicture::decode(file, c.maxPixels);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
        EXPECT_EQ(decodes, c.size.isValid() ? 1 : 0);
    }
}
