#pragma once

#include <QtGlobal>

// The fused loops that the keyed drawing runs over every pixel: what the step-by-step raster copies of a
// mask, its inverse and three combining copies give, in one pass.
namespace RasterOps {

// The colour-keyed copy of one row, the mask, its inverse and the three combining copies fused into one pass:
// each destination pixel becomes the source pixel unless the source pixel's colour (its low 24 bits) is
// keyRgb. Pixels are 0xAARRGGBB; what is written is opaque. The rows must not overlap.
void keyedCopy(quint32* destination, const quint32* source, int count, quint32 keyRgb);

// The same for a source with transparency (0xAARRGGBB, alpha premultiplied or not): a source pixel counts as
// its colour laid over the key colour, so a transparent pixel lets the destination through and a half
// transparent one is drawn blended with the key colour, as it shows over a background of that colour.
void keyedCopyAlpha(quint32* destination, const quint32* source, int count, quint32 keyRgb,
                    bool premultiplied);

}  // namespace RasterOps
