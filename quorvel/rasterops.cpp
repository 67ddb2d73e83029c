#include "quorvel/rasterops.h"

namespace RasterOps {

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
