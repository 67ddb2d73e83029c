#pragma once

#include <QStringList>

// The picture formats the programs show: what Qt's image readers read on this machine, less program icons,
// cursors and vector drawings, which a home folder holds by the thousand and a slide show has no use for.
namespace PictureFormat {

// File name endings as search patterns: "*.bmp", "*.jpg", "*.png", ...
QStringList searchPatterns();

}  // namespace PictureFormat
