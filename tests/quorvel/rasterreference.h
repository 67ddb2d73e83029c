#pragma once

#include <QtGlobal>

// The keyed drawing as it is defined, one raster operation at a time, for the tests to hold the fused loops
// to: the raster operation codes, one operation on one pixel, and the rule by which colour and one-bit
// surfaces convert.
namespace RasterReference {

// destination := f(source, destination)
constexpr quint32 SRCCOPY = 0x00CC0020;     // source
constexpr quint32 NOTSRCCOPY = 0x00330008;  // inverted source
constexpr quint32 SRCAND = 0x008800C6;      // source AND destination
constexpr quint32 SRCPAINT = 0x00EE0086;    // source OR destination

// Each bit of the result comes from the operation's truth table (the code's third byte; bits 0-3 for
// (source, destination) = (0,0), (0,1), (1,0), (1,1)) at that bit of source and destination. The caller masks
// the result to its surface's depth (24 bits for colour, 1 for one-bit).
constexpr quint32 combine(quint32 rop, quint32 s, quint32 d) {
    const quint32 table = (rop >> 16) & 0xFF;
    quint32 result = 0;
    if (table & 0x1) result |= ~s & ~d;
    if (table & 0x2) result |= ~s & d;
    if (table & 0x4) result |= s & ~d;
    if (table & 0x8) result |= s & d;
    return result;
}

// Colour onto one bit: 1 where the pixel is the colour surface's background colour (the alpha byte is no part
// of a colour). One bit onto colour: 1 gives white, 0 black.
constexpr quint32 toOneBit(quint32 colour, quint32 background) {
    return (colour & 0xFFFFFF) == (background & 0xFFFFFF) ? 1 : 0;
}
constexpr quint32 fromOneBit(quint32 bit) { return (bit & 1) ? 0xFFFFFF : 0x000000; }

// The codes' tables, as the drawing relies on them.
static_assert((combine(SRCCOPY, 0x123456, 0xABCDEF) & 0xFFFFFF) == 0x123456);
static_assert((combine(NOTSRCCOPY, 0x123456, 0xABCDEF) & 0xFFFFFF) == 0xEDCBA9);
static_assert((combine(SRCAND, 0x123456, 0xF0F0F0) & 0xFFFFFF) == 0x103050);
static_assert((combine(SRCPAINT, 0x123456, 0x0F0F0F) & 0xFFFFFF) == 0x1F3F5F);

}  // namespace RasterReference
