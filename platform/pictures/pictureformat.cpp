#include "platform/pictures/pictureformat.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>

#include "platform/pictures/heifpicture.h"

namespace PictureFormat {

QStringList searchPatterns() {
    static const QSet<QByteArray> notPictures = {"ico", "cur", "icns", "svg", "svgz", "xbm", "xpm"};
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QByteArray ending = format.toLower();
        if (notPictures.contains(ending)) continue;
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(ending));
    }
    // Photos are often saved as ".jpe" and ".tif", and the readers may only name "jpeg" and "tiff".
    if (patterns.contains(QStringLiteral("*.jpeg")) && !patterns.contains(QStringLiteral("*.jpg")))
        patterns.append(QStringLiteral("*.jpg"));
    if (patterns.contains(QStringLiteral("*.tiff")) && !patterns.contains(QStringLiteral("*.tif")))
        patterns.append(QStringLiteral("*.tif"));
    // Phones' photos, read by libheif beside Qt's readers.
    patterns += HeifPicture::searchPatterns();
    patterns.removeDuplicates();
    return patterns;
}

QByteArray readerFor(QByteArrayView head) {
    const auto startsWith = [&](QByteArrayView magic) { return head.startsWith(magic); };
    if (startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (startsWith("\x89PNG\r\n\x1A\n")) return "png";
    if (startsWith("GIF87a") || startsWith("GIF89a")) return "gif";
    if (startsWith("BM")) return "bmp";
    if (startsWith("RIFF") && head.size() >= 12 && head.sliced(8, 4) == "WEBP") return "webp";
    if (startsWith(QByteArrayView("II*\0", 4)) || startsWith(QByteArrayView("MM\0*", 4))) return "tiff";
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return "ppm";
    if (HeifPicture::isHeif(head)) return kHeif;
    return {};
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
