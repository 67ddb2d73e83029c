/*
 * Checks that each raster operation's constant equals its code and gives the expected result for
 * every one-bit pair of source and destination, that operations combine colours bit by bit, and
 * that a colour maps to one bit only on an exact match.
 */
#include <gtest/gtest.h>

#include "quorvel/rasterops.h"

using namespace RasterOps;

TEST(RasterOps, OperationsFollowTheirTable) {
    struct Case {
        const char* name;
        quint32 constant;
        quint32 code;
        quint32 results[4];  // for (source, destination) = (0,0), (0,1), (1,0), (1,1)
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, 0x00CC0020, {0, 0, 1, 1}},
        {"NOTSRCCOPY", NOTSRCCOPY, 0x00330008, {1, 1, 0, 0}},
        {"SRCAND", SRCAND, 0x008800C6, {0, 0, 0, 1}},
        {"SRCPAINT", SRCPAINT, 0x00EE0086, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.constant, c.code);
        // Only bit zero is compared, and the table is read at s * 2 + d, so a source of 1 with a
        // destination of 0 reads results[2].
        for (quint32 s = 0; s < 2; ++s)
            for (quint32 d = 0; d < 2; ++d) EXPECT_EQ(combine(c.code, s, d) & 1, c.results[s * 2 + d]);
    }
    // Colours combine bit by bit.
    EXPECT_EQ(combine(SRCCOPY, 0x123456, 0xABCDEF) & 0xFFFFFF, 0x123456u);
    // Each source bit inverted whatever the destination: 0xFFFFFF - 0x123456 = 0xEDCBA9.
    EXPECT_EQ(combine(NOTSRCCOPY, 0x123456, 0xABCDEF) & 0xFFFFFF, 0xEDCBA9u);
    EXPECT_EQ(combine(SRCAND, 0x123456, 0xF0F0F0) & 0xFFFFFF, 0x103050u);
    EXPECT_EQ(combine(SRCPAINT, 0x123456, 0x0F0F0F) & 0xFFFFFF, 0x1F3F5Fu);
}

TEST(RasterOps, ColourToOneBitAndBack) {
    EXPECT_EQ(toOneBit(0xFFFFFF, 0xFFFFFF), 1u);
    EXPECT_EQ(toOneBit(0xFFFFFE, 0xFFFFFF), 0u);  // only the exact colour
    EXPECT_EQ(toOneBit(0x000000, 0x000000), 1u);
    EXPECT_EQ(toOneBit(0xFF123456, 0x123456), 1u);  // a pixel's alpha byte is no part of its colour
    EXPECT_EQ(toOneBit(0x123456, 0x563412), 0u);
    EXPECT_EQ(fromOneBit(1), 0xFFFFFFu);
    EXPECT_EQ(fromOneBit(0), 0x000000u);
}
