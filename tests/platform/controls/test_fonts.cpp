#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QTextLayout>

#include "platform/controls/fonts.h"

namespace {

// The glyphs a text gets in a font, the system's fallback fonts included, as a box or a caption lays it out;
// a glyph index of 0 is the empty box drawn for a character no font has.
int missingGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) missing += glyph == 0;
    }
    return missing;
}

}  // namespace

// Collections hold names in every script and emoji: the fonts the windows name, with the system's fallbacks
// (the package recommends Noto CJK and Noto Color Emoji, which the tests' machine installs), draw them all.
TEST(Fonts, NamesInAnyScriptAndEmojiHaveGlyphs) {
    const QFont fonts[] = {namedFont({QStringLiteral("MS Sans Serif")}, 7.8),
                           namedFont({QStringLiteral("Arial")}, 9.6)};
    const char* names[] = {
        "서울 여행.jpg@c:\\사진",          // Korean
        "富士山の写真.png@c:\\写真",       // Japanese
        "长城照片.jpg@c:\\图片",           // Chinese
        "🎵 summer 🌅.m4a@c:\\Music",        // emoji
        "Ünïcödé Ελληνικά Кириллица.wav",  // the scripts the base fonts cover
    };
    for (const QFont& font : fonts) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(missingGlyphs(QString::fromUtf8(name), font), 0);
        }
    }
}
