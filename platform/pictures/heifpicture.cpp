#include "platform/pictures/heifpicture.h"

#include <memory>

#include "platform/pictures/blockreader.h"
#include "platform/pictures/heifboxes.h"
#include "platform/pictures/heiflibrary.h"

namespace HeifPicture {

namespace {

template <typename T, void (*Release)(T*)>
struct Releaser {
    void operator()(T* p) const { Release(p); }
};
template <typename T, void (*Release)(T*)>
using Owned = std::unique_ptr<T, Releaser<T, Release>>;

void releaseHandle(heif_image_handle* handle) { HeifLibrary::api()->heif_image_handle_release(handle); }
void releaseImage(heif_image* image) { HeifLibrary::api()->heif_image_release(image); }

// The brands of still images and their sequences; an "ftyp" of other brands is a movie or a song.
constexpr const char* kHevcBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
constexpr const char* kAv1Brands[] = {"avif", "avis"};
constexpr const char* kGenericBrands[] = {"mif1", "msf1"};

bool hasBrand(QByteArrayView head, const char* const* brands, std::size_t count) {
    // Box: size (4), "ftyp", major brand (4), minor version (4), compatible brands (4 each) to the box's end.
    if (head.size() < 12 || head.sliced(4, 4) != "ftyp") return false;
    const quint32 boxSize = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16 |
                            quint32(quint8(head[2])) << 8 | quint32(quint8(head[3]));
    const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        for (std::size_t i = 0; i < count; ++i)
            if (head.sliced(at, 4) == brands[i]) return true;
    }
    return false;
}

// libheif's reader over a file: it reads at the position it last sought.
struct Source {
    BlockReader file;
    qint64 position = 0;

    static heif_reader callbacks() {
        heif_reader reader{};
        reader.reader_api_version = 1;
        reader.get_position = [](void* self) -> int64_t { return static_cast<Source*>(self)->position; };
        reader.read = [](void* data, size_t size, void* self) -> int {
            Source& source = *static_cast<Source*>(self);
            if (!source.file.read(source.position, static_cast<char*>(data), qint64(size))) return 1;
            source.position += qint64(size);
            return 0;
        };
        reader.seek = [](int64_t position, void* self) -> int {
            Source& source = *static_cast<Source*>(self);
            if (position < 0 || position > source.file.size()) return 1;
            source.position = position;
            return 0;
        };
        // The file does not grow while it is read: what lies past its end never comes.
        reader.wait_for_file_size = [](int64_t target, void* self) {
            return target <= static_cast<Source*>(self)->file.size()
                       ? heif_reader_grow_status_size_reached
                       : heif_reader_grow_status_size_beyond_eof;
        };
        return reader;
    }
};

// Whether libheif is there with a decoder for the codec.
bool decodes(heif_compression_format codec) {
    const HeifLibrary::Api* heif = HeifLibrary::api();
    return heif && heif->heif_have_decoder_for_format(codec);
}

}  // namespace

bool hasAv1Brand(QByteArrayView head) { return hasBrand(head, kAv1Brands, std::size(kAv1Brands)); }

bool hasHevcBrand(QByteArrayView head) {
    return hasBrand(head, kHevcBrands, std::size(kHevcBrands)) ||
           hasBrand(head, kGenericBrands, std::size(kGenericBrands));
}

const PictureFormat::LibraryDecoder kAv1 = {[] { return decodes(heif_compression_AV1); },
                                            HeifBoxes::primarySize, decode};
const PictureFormat::LibraryDecoder kHevc = {[] { return decodes(heif_compression_HEVC); },
                                             HeifBoxes::primarySize, decode};

QImage decode(QIODevice& file, qint64 maxPixels) {
    const HeifLibrary::Api* heif = HeifLibrary::api();
    if (!heif) return {};
    // Both outlive the context, which keeps them to read the coded pixels when they are decoded.
    Source source{BlockReader(file)};
    const heif_reader reader = Source::callbacks();
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif->heif_context_alloc(),
                                                                         heif->heif_context_free);
    if (!context) return {};
    if (heif->heif_context_read_from_reader(context.get(), &reader, &source, nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    const Owned<heif_image_handle, releaseHandle> handle(rawHandle);
    // The size the header declares, before anything is decoded.
    const qint64 width = heif->heif_image_handle_get_width(handle.get()),
                 height = heif->heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height > maxPixels) return {};
    const bool alpha = heif->heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // Decoded with its rotation and mirroring applied (libheif's default), as the camera held it.
    if (heif->heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return {};
    const Owned<heif_image, releaseImage> image(rawImage);
    int stride = 0;
    const uint8_t* pixels =
        heif->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0 || qint64(w) * h > maxPixels) return {};
    // Copied out of libheif's memory, then into the one 32-bit form the boxes draw.
    const QImage view(pixels, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return view.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace HeifPicture
