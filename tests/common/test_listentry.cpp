#include <gtest/gtest.h>

#include "common/failure.h"
#include "common/listcodec.h"
#include "common/listentry.h"

using namespace ListEntry;

namespace {

struct Split {
    const char16_t* entry;
    int separator;
    const char16_t* name;  // nullptr: the name piece fails
    const char16_t* folder;
    const char16_t* full;  // nullptr: the full path fails
};

const Split kSplits[] = {
    {u"test.txt@c:\\windows", 9, u"test.txt", u"c:\\windows", u"c:\\windows\\test.txt"},
    // A drive root keeps its backslash, so the full path has two in a row.
    {u"autoexec.bat@c:\\", 13, u"autoexec.bat", u"c:\\", u"c:\\\\autoexec.bat"},
    // Names holding "@" split at the "@" before the drive folder.
    {u"icon@2x.png@c:\\icons", 12, u"icon@2x.png", u"c:\\icons", u"c:\\icons\\icon@2x.png"},
    {u"a@b.txt@c:\\x", 8, u"a@b.txt", u"c:\\x", u"c:\\x\\a@b.txt"},
    {u"a@b@D:", 4, u"a@b", u"D:", u"D:\\a@b"},
    // Without a drive folder after any "@", the first "@" counts.
    {u"a@b.txt@x", 2, u"a", u"b.txt@x", u"b.txt@x\\a"},
    {u"@c:\\x", 1, u"", u"c:\\x", u"c:\\x\\"},
    {u"mail@host", 5, u"mail", u"host", u"host\\mail"},
    // "c:" must be followed by "\" or the end to be a drive folder.
    {u"a@c:x@d:\\y", 6, u"a@c:x", u"d:\\y", u"d:\\y\\a@c:x"},
    {u"readme.txt", 0, nullptr, u"readme.txt", nullptr},
    {u"", 0, nullptr, u"", nullptr},
};

}  // namespace

TEST(ListEntry, SplitsEntries) {
    for (const Split& c : kSplits) {
        const QString entry = QString::fromUtf16(c.entry);
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(separatorPosition(entry), c.separator);
        EXPECT_EQ(folderPiece(entry), QString::fromUtf16(c.folder));
        if (c.name) {
            EXPECT_EQ(namePiece(entry), QString::fromUtf16(c.name));
            EXPECT_EQ(fullPath(entry), QString::fromUtf16(c.full));
        } else {
            try {
                namePiece(entry);
                ADD_FAILURE() << "name piece did not fail";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), Failure::InvalidArgument);
                EXPECT_FALSE(f.description().isEmpty());
            }
            EXPECT_THROW(fullPath(entry), Failure);
        }
    }
}

TEST(ListEntry, MakeJoinsNameAndFolder) {
    EXPECT_EQ(make(u"ding.wav", u"c:\\windows\\media"), "ding.wav@c:\\windows\\media");
    EXPECT_EQ(make(u"logo.bmp", u"c:\\"), "logo.bmp@c:\\");
}

TEST(ListEntry, FormLines) {
    const QString entry = "test.txt@c:\\windows";
    EXPECT_EQ(formLine(entry, LineForm::AsShown), entry);
    EXPECT_EQ(formLine(entry, LineForm::NameFirst), entry);
    EXPECT_EQ(formLine(entry, LineForm::RegularPath), "c:\\windows\\test.txt");
    EXPECT_EQ(formLine(entry, LineForm::NamesOnly), "test.txt");
    // Forms that keep the entry need no "@"; the others fail on it.
    EXPECT_EQ(formLine("b", LineForm::AsShown), "b");
    EXPECT_EQ(formLine("b", LineForm::NameFirst), "b");
    EXPECT_THROW(formLine("b", LineForm::RegularPath), Failure);
    EXPECT_THROW(formLine("b", LineForm::NamesOnly), Failure);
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
                [&](QByteArrayView line) { lines.append(QString::fromUtf8(line)); });
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                splitter.feed(QByteArrayView(bytes).sliced(at).first(std::min(piece, bytes.size() - at)));
            splitter.finish();
            EXPECT_EQ(lines, expected) << "pieces of " << piece;
        }
    }
    EXPECT_EQ(ListCodec::decode("caf\xC3\xA9\r\ncaf\xE9"), (QStringList{u"cafÃ©"_qs, u"café"_qs}));
    EXPECT_EQ(ListCodec::decode("\xF0\x9F\x8E\xB5"), QStringList{u"🎵"_qs});
}
