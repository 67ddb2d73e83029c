#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <span>

// The picture formats the programs show, one table of them (pictureformat.cpp): the search, the sniffing and
// the decoding all read it. Besides its rows, whatever else Qt's image readers read on this machine is shown
// too, less program icons, cursors and vector drawings, which a home folder holds by the thousand and a slide
// show has no use for. A new format is a row, and a file of its own when a library decodes it.
namespace PictureFormat {

// A decoder for a format no Qt reader reads, through a library opened on first use (heifpicture.cpp).
struct LibraryDecoder {
    // Whether the library is there and can decode the format: its files are searched for only then.
    bool (*available)();
    // The width and height the file declares, from within its first `window` bytes and reading nothing past
    // them; invalid when they do not say. Asked before the decoder is handed the file, which may read any
    // length before it tells the size itself.
    QSize (*declaredSize)(QIODevice& file, qint64 window);
    // The picture, turned as its header says, in a 32-bit format; null when it cannot be read or has more
    // pixels than maxPixels, which is checked before any pixel is decoded.
    QImage (*decode)(QIODevice& file, qint64 maxPixels);
};

struct Format {
    // The name of Qt's reader that reads it ("jpeg"), or the format's own when a library decodes it ("heif").
    const char* name;
    // File name endings, space-separated: "jpg jpeg".
    const char* endings;
    // Whether a file's first bytes are this format's.
    bool (*hasSignature)(QByteArrayView head);
    // The width and height the first bytes declare, for a format whose reader would read the whole file to
    // tell them (GIF); nullptr to ask the reader. Invalid when the bytes are too few.
    QSize (*sizeInHead)(QByteArrayView head);
    // nullptr: read by Qt's reader of that name.
    const LibraryDecoder* decoder;
};

// The table, in the order signatures are tried.
std::span<const Format> formats();

// Whether the format can be read here: Qt has its reader, or its library is there and decodes it.
bool isAvailable(const Format& format);

// File name endings as search patterns: "*.bmp", "*.jpg", "*.png", ...
QStringList searchPatterns();

// The format of a file whose first bytes are head (kHeadBytes of them, or the whole of a shorter file), by
// its signature; nullptr when it is none of the table's, and every Qt reader is asked. Naming the reader
// spares opening every image plugin to ask each whether it can read the file.
constexpr int kHeadBytes = 32;
const Format* formatFor(QByteArrayView head);
// The name of that format ("jpeg", "png", "gif", "bmp", "webp", "tiff", "ppm", "avif", "heif"), empty for
// none.
QByteArray readerFor(QByteArrayView head);

// Has Qt read its image plugins' descriptions, which it does once, before the first picture (10 ms here);
// opens no plugin. Safe on any thread.
void prepareReaders();

}  // namespace PictureFormat
