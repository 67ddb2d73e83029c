#pragma once

#include <QImage>
#include <QtGlobal>

class QWidget;

// The player's drawing module.
namespace QUORVEL1 {

// Draws source onto a picture box at pixel (x, y) with one colour transparent: within the source's rectangle
// there, each pixel of the box becomes the source pixel unless that is exactly keyColour (0x00BBGGRR), where
// the box's own content stays. The box clips the rectangle; the source is left unchanged; a destination that
// is not a picture box is left alone. The box shows the result at its next paint.
void DrawTransparent(QWidget* destination, const QImage& source, int x, int y, quint32 keyColour);

}  // namespace QUORVEL1
