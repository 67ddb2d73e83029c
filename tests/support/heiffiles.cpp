/*
 * Builds HEIF test files with libheif and then reshapes their bytes. makeHeif encodes a picture
 * into an in-memory file. withDeclaredSize and writeSpreadHeif take bytes laid out as makeHeif
 * returns them: top-level boxes ftyp, meta, then mdat, each starting with a big-endian 32-bit size
 * and a four-letter type. withDeclaredSize rewrites the size that each "ispe" property claims, and
 * writeSpreadHeif rearranges the boxes on disk. Every function signals failure by returning empty
 * or false.
 */
#include "heiffiles.h"

#include <libheif/heif.h>

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <memory>

QByteArray makeHeif(const QImage& picture, HeifKind kind, int orientation) {
    const heif_compression_format format =
        kind == HeifKind::Heic ? heif_compression_HEVC : heif_compression_AV1;
    if (!heif_have_encoder_for_format(format)) return {};
    // The context is freed by the unique_ptr on every return. The encoder, image and options have
    // no owner and are released by hand before the encoded result is checked.
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                         heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), format, &encoder).code != heif_error_Ok) return {};
    heif_encoder_set_lossy_quality(encoder, 95);
    // RGB888 gives three 8-bit bytes per pixel, which matches the interleaved RGB plane added
    // below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because libheif's stride and QImage's 4-byte-aligned scan
    // lines can both be wider than the pixels. For example, at width 10 the pixels take 30 bytes,
    // but each QImage row takes 32.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    const bool encoded =
        heif_context_encode_image(context.get(), image, encoder, options, nullptr).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    if (!encoded) return {};
    QByteArray bytes;
    // The callback appends every chunk libheif writes to the QByteArray passed as user data in the
    // call below.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data),
                                                                 qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return {};
    return bytes;
}

// Matches the four bytes "ispe" wherever they occur. The width sits 8 bytes after the type and the
// height 12 bytes after it, so the bound at + 16 keeps both writes inside the array. The search
// resumes 4 bytes on, so no later box is skipped.
QByteArray withDeclaredSize(QByteArray heif, quint32 width, quint32 height) {
    // "ispe", a version and flags (4), the width and the height (4 each).
    for (qsizetype at = heif.indexOf("ispe"); at >= 0 && at + 16 <= heif.size();
         at = heif.indexOf("ispe", at + 4)) {
        qToBigEndian(width, heif.data() + at + 8);
        qToBigEndian(height, heif.data() + at + 12);
    }
    return heif;
}

bool writeSpreadHeif(const QString& path, const QByteArray& heif, qint64 gap, bool metaLast) {
    // The top-level boxes, each a 32-bit size and a type.
    const auto sizeAt = [&](qsizetype at) {
        return qsizetype(qFromBigEndian<quint32>(heif.constData() + at));
    };
    // Each check keeps the reads below inside the array. For example, with a 24-byte ftyp, the
    // meta size is read at 24 and the mdat header is read at 24 plus the meta size.
    if (heif.size() < 8) return false;
    const qsizetype ftyp = sizeAt(0);
    if (ftyp < 8 || ftyp + 8 > heif.size()) return false;
    const qsizetype meta = sizeAt(ftyp), mdatAt = ftyp + meta;
    if (meta < 8 || mdatAt + 8 > heif.size()) return false;
    // mdat must be the last box and end exactly at the end of the data. Its grown size must also
    // fit the 32-bit size field, since no 64-bit size is written.
    if (heif.mid(4, 4) != "ftyp" || heif.mid(ftyp + 4, 4) != "meta" || heif.mid(mdatAt + 4, 4) != "mdat" ||
        mdatAt + sizeAt(mdatAt) != heif.size() || sizeAt(mdatAt) + gap > qint64(UINT32_MAX))
        return false;
    QByteArray mdatHeader(8, '\0');
    // The mdat size grows by gap. For example, a 5000-byte mdat with a gap of 4096 declares 9096
    // bytes.
    qToBigEndian(quint32(sizeAt(mdatAt) + gap), mdatHeader.data());
    mdatHeader.replace(4, 4, "mdat");
    // A free box where the meta box was keeps the pixels' offsets.
    QByteArray freeBox(meta, '\0');
    qToBigEndian(quint32(meta), freeBox.data());
    freeBox.replace(4, 4, "free");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The third write is the new mdat header plus the old payload, which is heif.size() - mdatAt
    // bytes.
    bool written = file.write(heif.left(ftyp)) == ftyp &&
                   file.write(metaLast ? freeBox : heif.mid(ftyp, meta)) == meta &&
                   file.write(mdatHeader + heif.mid(mdatAt + 8)) == heif.size() - mdatAt;
    // Past the end, a seek leaves a hole that a write after it or a resize keeps sparse.
    if (metaLast) {
        // The meta box starts right where the grown mdat ends.
        written = written && file.seek(heif.size() + gap) && file.write(heif.mid(ftyp, meta)) == meta;
    } else {
        written = written && file.resize(heif.size() + gap);
    }
    return written;
}
