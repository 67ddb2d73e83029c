#include <gtest/gtest.h>

#include <random>

#include "common/listcodec.h"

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
