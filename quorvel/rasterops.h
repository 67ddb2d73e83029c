#pragma once

#include <QtGlobal>

// Raster copies between off-screen surfaces: the raster operations, the rule by which colour and one-bit
// surfaces convert, and the fused loops that the keyed drawing runs over every pixel.
namespace RasterOps {

// Raster operation codes: destination := f(source, destination).
constexpr quint32 SRCCOPY = 0x00CC0020;     // source
constexpr quint32 NOTSRCCOPY = 0x00330008;  // inverted source
constexpr quint32 SRCAND = 0x008800C6;      // source AND destination
constexpr quint32 SRCPAINT = 0x00EE0086;    // source OR destination

// One raster operation on one pixel, bit by bit: each bit of the result comes from the operation's truth
// table (the third byte of the code) at that bit of source and destination. The caller masks the result to
// its surface's depth (24 bits for colour, 1 for one-bit).
quint32 combine(quint32 rop, quint32 source, quint32 destination);

// Copying a colour surface onto a one-bit surface: 1 where the pixel equals the colour surface's background
// colour, else 0.
constexpr quint32 toOneBit(quint32 colour, quint32 background) {
    return (colour & 0xFFFFFF) == (background & 0xFFFFFF) ? 1 : 0;
}
// Copying a one-bit surface onto a colour surface: 1 gives white, 0 black.
constexpr quint32 fromOneBit(quint32 bit) { return (bit & 1) ? 0xFFFFFF : 0x000000; }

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
