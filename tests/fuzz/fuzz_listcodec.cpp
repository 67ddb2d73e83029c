// A list file's bytes, read as ListIO reads a large file: in pieces cut anywhere, through the encoding check,
// the long-line check and the line splitter. Whatever the bytes, the pieces must give what reading them whole
// gives, and the lines must survive being written and read again.
#include <QByteArray>
#include <QStringList>
#include <algorithm>

#include "common/listcodec.h"
#include "common/utf8.h"
#include "fuzzcheck.h"

namespace {

// Where a line first grows past longest bytes, the plain way: the first byte past it, -1 when none does.
qsizetype firstLongLine(QByteArrayView bytes, qsizetype longest) {
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            run = 0;
        } else if (++run > longest) {
            return i;
        }
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes choose the length of the pieces and the longest line allowed; the rest is the file.
    if (size < 2) return 0;
    const qsizetype pieceSize = 1 + data[0] % 64, longest = 1 + data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);

    const QStringList whole = ListCodec::decode(bytes);

    ListCodec::Utf8Check check;
    ListCodec::LongLineCheck lengths(longest);
    qsizetype longAt = -1;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        const QByteArrayView piece = QByteArrayView(bytes).sliced(at, std::min(pieceSize, bytes.size() - at));
        check.feed(piece);
        if (longAt < 0) {
            const qsizetype found = lengths.feed(piece);
            if (found >= 0) longAt = at + found;
        }
    }
    const bool utf8 = check.finish();
    FUZZ_CHECK(utf8 == isValidUtf8(bytes));
    FUZZ_CHECK(longAt == firstLongLine(bytes, longest));

    QStringList pieces;
    ListCodec::LineSplitter splitter(utf8 ? ListCodec::Encoding::Utf8 : ListCodec::Encoding::Windows1252,
                                     [&](QByteArrayView line) {
                                         FUZZ_CHECK(isValidUtf8(line));
                                         pieces.append(utf8ToText(line));
                                     });
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        splitter.feed(QByteArrayView(bytes).sliced(at, std::min(pieceSize, bytes.size() - at)));
    splitter.finish();
    FUZZ_CHECK(pieces == whole);
    FUZZ_CHECK(splitter.lines() == whole.size());

    for (const QString& line : whole) FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    // A byte-order mark is dropped once, at the start: a line that starts with a second one loses it.
    if (whole.isEmpty() || !whole.first().startsWith(QChar(0xFEFF)))
        FUZZ_CHECK(ListCodec::decode(ListCodec::encode(whole)) == whole);
    return 0;
}
