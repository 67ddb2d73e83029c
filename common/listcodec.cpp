#include "common/listcodec.h"

#include <algorithm>
#include <cstring>

#include "common/utf8.h"

namespace ListCodec {

namespace {

// Windows-1252 maps 0x80..0x9F to these characters; the five undefined bytes keep their own code.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

quint64 word(const char* p) {
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr quint64 kHighBits = 0x8080808080808080ull;
constexpr quint64 kOnes = 0x0101010101010101ull;

// Where the first byte at or after from that is not ASCII lies; n when there is none. A word at a time:
// lists are nearly all ASCII.
qsizetype nextNonAscii(const char* p, qsizetype from, qsizetype n) {
    qsizetype i = from;
    for (; i + 8 <= n; i += 8) {
        if (word(p + i) & kHighBits) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

// The same answer as isValidUtf8. A sequence holds no ASCII byte, so each run of other bytes must be whole
// sequences by itself, and only those runs need the full check.
bool isValidUtf8Fast(QByteArrayView bytes) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = nextNonAscii(p, 0, n); i < n; i = nextNonAscii(p, i, n)) {
        qsizetype end = i + 1;
        while (end < n && static_cast<unsigned char>(p[end]) >= 0x80) ++end;
        if (!isValidUtf8(QByteArrayView(p + i, end - i))) return false;
        i = end;
    }
    return true;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether any of eight bytes is a CR or a LF.
bool holdsLineEnd(quint64 w) {
    const quint64 cr = w ^ (kOnes * '\r'), lf = w ^ (kOnes * '\n');
    // A byte of zero in either marks a hit (the classic test has no false positives for "any zero").
    return (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighBits;
}

// Where the next CR or LF at or after from lies; n when there is none. A word at a time, as lines run to
// dozens of characters.
qsizetype nextLineEnd(const char* p, qsizetype from, qsizetype n) {
    qsizetype i = from;
    for (; i + 8 <= n; i += 8) {
        if (holdsLineEnd(word(p + i))) break;
    }
    while (i < n && !isLineEnd(p[i])) ++i;
    return i;
}

// Where the last CR or LF before n lies; -1 when there is none.
qsizetype lastLineEnd(const char* p, qsizetype n) {
    qsizetype i = n;
    for (; i >= 8; i -= 8) {
        if (holdsLineEnd(word(p + i - 8))) break;
    }
    while (i > 0 && !isLineEnd(p[i - 1])) --i;
    return i - 1;
}

}  // namespace

void appendCp1252AsUtf8(QByteArray& out, QByteArrayView bytes) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Names are mostly ASCII: runs of it go over whole.
        const qsizetype ascii = nextNonAscii(p, i, n);
        out.append(p + i, ascii - i);
        if (ascii == n) break;
        const auto b = static_cast<unsigned char>(p[ascii]);
        const char16_t u = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
        if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
        }
        out.append(char(0x80 | (u & 0x3F)));
        i = ascii + 1;
    }
}

void Utf8Check::feed(QByteArrayView piece) {
    if (!m_valid) return;
    if (!m_tail.isEmpty()) {
        // The sequence begun in the piece before ends with this piece's leading continuation bytes.
        qsizetype k = 0;
        while (k < piece.size() && k < 4 && isContinuation(piece[k])) ++k;
        m_tail.append(piece.first(k));
        piece = piece.sliced(k);
        if (piece.isEmpty() && m_tail.size() < 4) return;  // it may go on in the next piece
        if (!isValidUtf8(m_tail)) {
            m_valid = false;
            return;
        }
        m_tail.clear();
    }
    // Check up to the last sequence's first byte; that sequence may go on in the next piece. Four
    // continuation bytes at the end cannot be one sequence, and the whole piece is checked.
    qsizetype cut = piece.size();
    for (qsizetype i = piece.size() - 1; i >= 0 && i >= piece.size() - 4; --i) {
        if (!isContinuation(piece[i])) {
            cut = i;
            break;
        }
    }
    if (!isValidUtf8Fast(piece.first(cut))) {
        m_valid = false;
        return;
    }
    m_tail = piece.sliced(cut).toByteArray();
}

bool Utf8Check::finish() {
    if (m_valid && !m_tail.isEmpty()) m_valid = isValidUtf8(m_tail);
    m_tail.clear();
    return m_valid;
}

qsizetype LongLineCheck::feed(QByteArrayView piece) {
    const char* p = piece.data();
    const qsizetype n = piece.size();
    for (qsizetype at = 0;;) {
        const qsizetype end = nextLineEnd(p, at, n);
        if (m_run + (end - at) > m_longest) return at + qsizetype(m_longest - m_run);
        if (end == n) {
            m_run += n - at;
            return -1;
        }
        m_run = 0;
        at = end + 1;
        if (n - at <= m_longest) {
            // Every line left in the piece is shorter than the bound but the last, which may go on.
            m_run = n - 1 - lastLineEnd(p, n);
            return -1;
        }
    }
}

LineSplitter::LineSplitter(Encoding encoding, LineFunction onLine)
    : m_encoding(encoding), m_onLine(std::move(onLine)) {}

void LineSplitter::feed(QByteArrayView piece) {
    if (m_atStart) {
        const qsizetype take = std::min(kByteOrderMark.size() - m_head.size(), piece.size());
        m_head.append(piece.first(take));
        piece = piece.sliced(take);
        if (m_head.size() < kByteOrderMark.size()) return;
        m_atStart = false;
        if (m_head != kByteOrderMark) split(m_head);
    }
    split(piece);
}

void LineSplitter::finish() {
    if (m_atStart) {
        m_atStart = false;
        split(m_head);  // too short to be a byte-order mark
    }
    if (!m_partial.isEmpty()) emitLine(m_partial);
    m_partial.clear();
    m_afterCr = false;
}

void LineSplitter::split(QByteArrayView piece) {
    const char* p = piece.data();
    const qsizetype n = piece.size();
    qsizetype i = 0;
    if (m_afterCr && n > 0) {
        if (p[0] == '\n') i = 1;
        m_afterCr = false;
    }
    qsizetype start = i;
    for (; (i = nextLineEnd(p, i, n)) < n; ++i) {
        const char c = p[i];
        if (m_partial.isEmpty()) {
            emitLine(QByteArrayView(p + start, i - start));
        } else {
            m_partial.append(p + start, i - start);
            emitLine(m_partial);
            m_partial.clear();
        }
        if (c == '\r') {
            if (i + 1 < n) {
                if (p[i + 1] == '\n') ++i;
            } else {
                m_afterCr = true;
            }
        }
        start = i + 1;
    }
    m_partial.append(p + start, n - start);
}

void LineSplitter::emitLine(QByteArrayView line) {
    ++m_lines;
    // A file changed between the encoding check and the reading can still bring bytes that are not UTF-8.
    if (m_encoding == Encoding::Utf8 && isValidUtf8Fast(line)) {
        m_onLine(line);
        return;
    }
    m_converted.clear();
    appendCp1252AsUtf8(m_converted, line);
    m_onLine(m_converted);
}

QStringList decode(const QByteArray& bytes) {
    Utf8Check check;
    check.feed(bytes);
    QStringList lines;
    LineSplitter splitter(check.finish() ? Encoding::Utf8 : Encoding::Windows1252,
                          [&](QByteArrayView line) { lines.append(utf8ToText(line)); });
    splitter.feed(bytes);
    splitter.finish();
    return lines;
}

QByteArray encode(const QStringList& lines) {
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString& line : lines) size += line.size() + 2;
    bytes.reserve(size);
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace ListCodec
