#include "platform/pictures/pictureformat.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include "platform/pictures/heifpicture.h"

namespace PictureFormat {

namespace {

bool isJpeg(QByteArrayView head) { return head.startsWith("\xFF\xD8\xFF"); }
bool isPng(QByteArrayView head) { return head.startsWith("\x89PNG\r\n\x1A\n"); }
bool isGif(QByteArrayView head) { return head.startsWith("GIF87a") || head.startsWith("GIF89a"); }
bool isBmp(QByteArrayView head) { return head.startsWith("BM"); }
bool isWebp(QByteArrayView head) {
    return head.startsWith("RIFF") && head.size() >= 12 && head.sliced(8, 4) == "WEBP";
}
bool isTiff(QByteArrayView head) {
    return head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4));
}
// PBM, PGM and PPM, as text or binary.
bool isPnm(QByteArrayView head) {
    return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

// Qt's GIF reader finds the size by reading every frame to the file's end: the logical screen's size, in the
// first bytes, says it already.
QSize gifSize(QByteArrayView head) {
    if (head.size() < 10) return {};
    return QSize(qFromLittleEndian<quint16>(head.data() + 6), qFromLittleEndian<quint16>(head.data() + 8));
}

// AVIF before HEIF: HEIF's row takes the generic brands of any codec.
constexpr Format kFormats[] = {
    {"jpeg", "jpg jpeg", isJpeg, nullptr, nullptr},
    {"png", "png", isPng, nullptr, nullptr},
    {"gif", "gif", isGif, gifSize, nullptr},
    {"bmp", "bmp", isBmp, nullptr, nullptr},
    {"webp", "webp", isWebp, nullptr, nullptr},
    {"tiff", "tif tiff", isTiff, nullptr, nullptr},
    {"ppm", "ppm pgm pbm", isPnm, nullptr, nullptr},
    {"avif", "avif", HeifPicture::hasAv1Brand, nullptr, &HeifPicture::kAv1},
    {"heif", "heic heif hif", HeifPicture::hasHevcBrand, nullptr, &HeifPicture::kHevc},
};

}  // namespace

std::span<const Format> formats() { return kFormats; }

bool isAvailable(const Format& format) {
    if (format.decoder) return format.decoder->available();
    return QImageReader::supportedImageFormats().contains(format.name);
}

QStringList searchPatterns() {
    // Qt's own readers first, the table's endings after, which adds the endings Qt does not list (".jpg"
    // where it names only "jpeg") and the formats libraries read.
    static const QSet<QByteArray> notPictures = {"ico", "cur", "icns", "svg", "svgz", "xbm", "xpm"};
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QByteArray ending = format.toLower();
        if (notPictures.contains(ending)) continue;
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(ending));
    }
    for (const Format& format : kFormats) {
        if (!isAvailable(format)) continue;
        for (const QString& ending : QString::fromLatin1(format.endings).split(u' '))
            patterns.append(QStringLiteral("*.") + ending);
    }
    patterns.removeDuplicates();
    return patterns;
}

const Format* formatFor(QByteArrayView head) {
    for (const Format& format : kFormats)
        if (format.hasSignature(head)) return &format;
    return nullptr;
}

QByteArray readerFor(QByteArrayView head) {
    const Format* format = formatFor(head);
    return format ? QByteArray(format->name) : QByteArray();
}

void prepareReaders() {
    // Finding the reader for a format looks through the plugins' descriptions first; bmp is built in, so
    // none is opened, and an empty buffer reads as nothing.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader reader(&nothing, "bmp");
    // Otherwise a reader that finds nothing asks every plugin in turn, opening them all.
    reader.setAutoDetectImageFormat(false);
    reader.canRead();
}

}  // namespace PictureFormat
