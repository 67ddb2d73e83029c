#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>

// HEIC/HEIF and AVIF photos, as phones make them, which no Qt image reader reads: through libheif, its HEVC
// and AV1 decoders.
namespace HeifPicture {

// Whether the first bytes (an ISO media file's "ftyp" box) name a HEIF or AVIF image.
bool isHeif(QByteArrayView head);

// File name endings libheif can decode on this machine, as search patterns: "*.heic", "*.avif", ...
QStringList searchPatterns();

// Decodes the primary image of a file, turned the way its header says (as a JPEG's orientation is applied),
// in a 32-bit format; null when it cannot be read or has more pixels than maxPixels, which is checked before
// any pixel is decoded. Only what libheif asks for is read from file, a few bytes at a time through one
// block held in memory, so the device's own bounds are the read's.
QImage decode(QIODevice& file, qint64 maxPixels);

}  // namespace HeifPicture
