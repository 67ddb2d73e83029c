#include <gtest/gtest.h>

#include <random>

#include "common/listcodec.h"
#include "common/utf8.h"

namespace {

// Where the first line grows past bound bytes: the offset of its first byte beyond the bound; -1 for none.
qint64 naiveLongLine(const QByteArray& bytes, qint64 bound) {
    qint64 run = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            run = 0;
        } else if (++run > bound) {
            return i;
        }
    }
    return -1;
}

qint64 longLineInPieces(const QByteArray& bytes, qint64 bound, qsizetype piece) {
    ListCodec::LongLineCheck check(bound);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const qsizetype past =
            check.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        if (past >= 0) return at + past;
    }
    return -1;
}

}  // namespace

// Pieces shorter and longer than the bound take different paths (the short ones look only at their ends);
// both must find the same byte as a plain count, wherever the pieces are cut.
TEST(LongLineCheck, FindsTheFirstLinePastTheBoundWhereverPiecesAreCut) {
    std::mt19937 random(5);
    const char alphabet[] = {'a', 'a', 'a', 'a', 'a', '\r', '\n'};
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % sizeof alphabet];
        for (const qint64 bound : {1, 2, 3, 5, 8, 13}) {
            const qint64 expected = naiveLongLine(bytes, bound);
            for (qsizetype piece = 1; piece <= 20; ++piece) {
                ASSERT_EQ(longLineInPieces(bytes, bound, piece), expected)
                    << bytes.toPercentEncoding().toStdString() << " bound " << bound << " pieces of "
                    << piece;
            }
        }
    }
    EXPECT_EQ(longLineInPieces("abc\r\nabcd", 3, 100), 8);
    EXPECT_EQ(longLineInPieces("abc\r\nabc", 3, 100), -1);
}

TEST(LineSplitter, CountsTheLinesItHandsOn) {
    const struct {
        QByteArray bytes;
        qint64 lines;
    } cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"\r\n\r\n", 2}, {"a\rb\nc\r\nd", 4}, {"\xEF\xBB\xBF\r\n", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toPercentEncoding().toStdString());
        qint64 handed = 0;
        ListCodec::LineSplitter splitter(ListCodec::Encoding::Utf8, [&](QByteArrayView) { ++handed; });
        for (const char b : c.bytes) splitter.feed(QByteArrayView(&b, 1));
        splitter.finish();
        EXPECT_EQ(splitter.lines(), c.lines);
        EXPECT_EQ(handed, c.lines);
    }
}

TEST(ListCodec, ReadsEveryLineEnding) {
    struct Case {
        const char* bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // no ending after the last line
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line between entries stays
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {" spaced @c:\\x \r\n", {" spaced @c:\\x "}},
        {"\xEF\xBB\xBFz@c:\\\r\n", {"z@c:\\"}},  // byte-order mark dropped
        // Only the file's first: one that starts a later line (lists joined end to end) is a character of
        // the name, as the player reads it.
        {"\xEF\xBB\xBFz@c:\\\r\n\xEF\xBB\xBFy@c:\\", {"z@c:\\", u"\uFEFFy@c:\\"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.bytes).toPercentEncoding().toStdString());
        EXPECT_EQ(ListCodec::decode(QByteArray(c.bytes)), c.lines);
    }
}

TEST(ListCodec, ReadsUtf8AndFallsBackToWindows1252) {
    EXPECT_EQ(ListCodec::decode("caf\xC3\xA9.wav@c:\\x\r\n"), QStringList{u"café.wav@c:\\x"_qs});
    // The same name written on the old platform: one byte per letter, not valid UTF-8.
    EXPECT_EQ(ListCodec::decode("caf\xE9.wav@c:\\\x80\r\n"), QStringList{u"café.wav@c:\\€"_qs});
    EXPECT_EQ(ListCodec::decode("x@c:\\caf\xE9"), QStringList{u"x@c:\\café"_qs});  // cut off at the very end
    // Either side of where the table of 0x80..0x9F ends: its last letter, then a no-break space and "ÿ",
    // which are Latin-1's own.
    EXPECT_EQ(ListCodec::decode("\x9F\xA0\xFF.wav@c:\\"), QStringList{u"Ÿ\u00A0ÿ.wav@c:\\"_qs});
}

TEST(ListCodec, WritesCrLfAfterEveryLineAndReadsBack) {
    const QStringList lines = {u"a@c:\\"_qs, u""_qs, u"ü@c:\\x"_qs};
    const QByteArray bytes = ListCodec::encode(lines);
    EXPECT_EQ(bytes, QByteArray("a@c:\\\r\n\r\n\xC3\xBC@c:\\x\r\n"));
    EXPECT_EQ(ListCodec::decode(bytes), lines);
    EXPECT_EQ(ListCodec::encode({}), QByteArray());
}

// Large files are read in pieces; where a piece ends must change nothing: not a CR LF cut in two, not a
// byte-order mark or a UTF-8 sequence cut in two, not the whole-file choice of encoding.
TEST(ListCodec, ReadsTheSameWhereverThePiecesAreCut) {
    const QByteArray cases[] = {
        "a\r\nb\r\n",
        "a\r\r\nb",
        "\xEF\xBB\xBFz@c:\\\r\n\xEF\xBB\xBFy",  // only the first mark is dropped
        "\xEF\xBB",
        "caf\xC3\xA9\r\n\xF0\x9F\x8E\xB5.wav@c:\\\xE2\x82\xAC",
        "caf\xC3\xA9\r\ncaf\xE9\r\n",  // one bad line makes the whole file Windows-1252
        "ok\r\n\xC3",                  // cut off at the very end
        "\xC3\r\xA9",                  // a line end inside a sequence
        "\x80\x80\x80\x80\x80",        // continuation bytes only
        "\xED\xA0\x80",                // a surrogate
        "\xF4\x90\x80\x80",            // beyond U+10FFFF
        "",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        const QStringList expected = ListCodec::decode(bytes);
        for (qsizetype piece = 1; piece <= 5; ++piece) {
            ListCodec::Utf8Check check;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                check.feed(QByteArrayView(bytes).sliced(at).first(std::min(piece, bytes.size() - at)));
            QStringList lines;
            ListCodec::LineSplitter splitter(
                check.finish() ? ListCodec::Encoding::Utf8 : ListCodec::Encoding::Windows1252,
                [&](QByteArrayView line) { lines.append(utf8ToText(line)); });
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                splitter.feed(QByteArrayView(bytes).sliced(at).first(std::min(piece, bytes.size() - at)));
            splitter.finish();
            EXPECT_EQ(lines, expected) << "pieces of " << piece;
        }
    }
    EXPECT_EQ(ListCodec::decode("caf\xC3\xA9\r\ncaf\xE9"), (QStringList{u"cafÃ©"_qs, u"café"_qs}));
    EXPECT_EQ(ListCodec::decode("\xF0\x9F\x8E\xB5"), QStringList{u"🎵"_qs});
}
