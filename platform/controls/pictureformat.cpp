#include "platform/controls/pictureformat.h"

#include <QImageReader>
#include <QSet>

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
    patterns.removeDuplicates();
    return patterns;
}

}  // namespace PictureFormat
