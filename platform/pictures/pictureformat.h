#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The picture formats the programs show: what Qt's image readers read on this machine, less program icons,
// cursors and vector drawings, which a home folder holds by the thousand and a slide show has no use for.
namespace PictureFormat {

// File name endings as search patterns: "*.bmp", "*.jpg", "*.png", ...
QStringList searchPatterns();

// The reader for a file whose first bytes are head (kHeadBytes of them, or the whole of a shorter file), by
// its signature: "jpeg", "png", "gif", "bmp", "webp", "tiff", "ppm", or kHeif for HEIC/HEIF and AVIF (read
// by libheif, not by Qt); empty when the signature is none of these. Naming the reader spares opening every
// image plugin to ask each whether it can read the file.
constexpr int kHeadBytes = 32;
inline constexpr char kHeif[] = "heif";
QByteArray readerFor(QByteArrayView head);

// Has Qt read its image plugins' descriptions, which it does once, before the first picture (10 ms here);
// opens no plugin. Safe on any thread.
void prepareReaders();

}  // namespace PictureFormat
