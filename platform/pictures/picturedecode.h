#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>

// Reading a picture file into what a picture box shows, on any thread. Every file is hostile until read: only
// a regular file is opened, and one picture costs at most so many bytes read and pixels made, however large
// or broken the file. Past a bound it is refused, as a picture that cannot be read.
namespace PictureDecode {

// Pictures of more pixels are refused before decoding: 128 megapixels (16384 x 8192) holds the largest
// camera photos and stays under 512 MiB as 32-bit pixels.
constexpr qint64 kMaxPixels = qint64(128) << 20;
// Bytes read before the picture's size is known: any header is far shorter. A file that starts like a
// picture and then holds nothing else (a huge file of zeros after a JPEG signature) ends here.
constexpr qint64 kHeaderBytes = qint64(16) << 20;
// Bytes read for each pixel the header declares, beyond the header's: the most an uncompressed picture of
// four 16-bit channels needs. A reader that cannot tell the size first may read kBlindBytes in all.
constexpr qint64 kBytesPerPixel = 8;
constexpr qint64 kBlindBytes = qint64(256) << 20;

struct Decoded {
    QImage screen;  // at the screen's own pixels: scaled for a scaled desktop; null when nothing was read
    QSize shown;    // in the box's own pixels
};

// Whether the path names a regular file, without opening it: what a picture must be before it is read.
bool isRegularFile(const QByteArray& linuxPath);

// Reads the picture at a Linux path by its format (PictureFormat), going by content rather than by extension,
// into one 32-bit format. A picture wider or taller than fit (in the box's own pixels; invalid: no bound)
// is scaled down into it, keeping its proportions, at screenRatio screen pixels a box pixel. Null when the
// file cannot be read, breaks a bound, or stop turns true (checked at every read). A file refused so (not
// stopped) is refused again without being opened until it changes.
Decoded read(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio,
             const std::atomic<bool>* stop = nullptr);

}  // namespace PictureDecode
