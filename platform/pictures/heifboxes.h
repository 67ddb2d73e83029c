#pragma once

#include <QIODevice>
#include <QSize>

// The boxes of a HEIF or AVIF file (ISO base media), read before libheif is handed the file: libheif reads
// the primary image's coded data as it opens a file, before it tells its size, and that may be any length.
namespace HeifBoxes {

// The primary image's width and height as the meta box declares them (its "ispe" property), from the
// top-level boxes within the first `window` bytes of file, reading nothing past them; invalid when the meta
// box does not end within them, is broken, or declares no size.
QSize primarySize(QIODevice& file, qint64 window);

}  // namespace HeifBoxes
