#include "quorvel/rasterops.h"

namespace RasterOps {

quint32 combine(quint32 rop, quint32 source, quint32 destination) {
    // Truth table bits 0-3 are the results for (source, destination) = (0,0), (0,1), (1,0), (1,1); the
    // pattern bits above them do not matter to these copies, which use no pattern.
    const quint32 table = (rop >> 16) & 0xFF;
    const quint32 s = source;
    const quint32 d = destination;
    quint32 result = 0;
    if (table & 0x1) result |= ~s & ~d;
    if (table & 0x2) result |= ~s & d;
    if (table & 0x4) result |= s & ~d;
    if (table & 0x8) result |= s & d;
    return result;
}

void keyedCopy(quint32* __restrict destination, const quint32* __restrict source, int count, quint32 keyRgb) {
    // The mask (1 where the source is the key), the background ANDed with it, the source ANDed with its
    // inverse and the two ORed together give, for each pixel, the background where the source is the key and
    // the source elsewhere: a select, which GCC turns into vector compares and blends at -O3.
    const quint32 key = keyRgb & 0xFFFFFF;
    for (int i = 0; i < count; ++i) {
        const quint32 s = source[i];
        destination[i] = (s & 0xFFFFFF) == key ? destination[i] : (s | 0xFF000000u);
    }
}

namespace {

// x / 255 rounded, for 0 <= x <= 255 * 255 + 254.
inline quint32 div255(quint32 x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

}  // namespace

void keyedCopyAlpha(quint32* __restrict destination, const quint32* __restrict source, int count,
                    quint32 keyRgb, bool premultiplied) {
    const quint32 key = keyRgb & 0xFFFFFF;
    for (int i = 0; i < count; ++i) {
        const quint32 s = source[i];
        const quint32 alpha = s >> 24;
        quint32 colour = s & 0xFFFFFF;
        if (alpha != 0xFF) {
            const quint32 rest = 0xFF - alpha;
            colour = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const quint32 c = (s >> shift) & 0xFF;
                const quint32 k = (key >> shift) & 0xFF;
                const quint32 over = premultiplied ? c + div255(k * rest) : div255(c * alpha + k * rest);
                colour |= (over > 0xFF ? 0xFF : over) << shift;
            }
        }
        if (colour != key) destination[i] = colour | 0xFF000000u;
    }
}

}  // namespace RasterOps
