#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>

#include "platform/pictures/pictureformat.h"

// HEIC/HEIF and AVIF photos, as phones make them, which no Qt image reader reads: through libheif, its HEVC
// and AV1 decoders. Their rows in the table of formats (pictureformat.cpp) point here.
namespace HeifPicture {

// Whether the first bytes (an ISO media file's "ftyp" box) name an AVIF image; a HEIC image, or a HEIF one
// of the generic brands, whatever its codec.
bool hasAv1Brand(QByteArrayView head);
bool hasHevcBrand(QByteArrayView head);

// The decoders for the two, available when libheif is there with a decoder for the codec. The size is the one
// the meta box declares (HeifBoxes), since libheif reads the coded pixels as it opens a file.
extern const PictureFormat::LibraryDecoder kAv1;
extern const PictureFormat::LibraryDecoder kHevc;

// Decodes the primary image of a file, turned the way its header says (as a JPEG's orientation is applied),
// in a 32-bit format; null when it cannot be read or has more pixels than maxPixels, which is checked before
// any pixel is decoded. Only what libheif asks for is read from file, a few bytes at a time through one
// block held in memory, so the device's own bounds are the read's.
QImage decode(QIODevice& file, qint64 maxPixels);

}  // namespace HeifPicture
