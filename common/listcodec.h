#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <functional>

// The text of a list file, to and from its bytes (reading and writing it on disk is ListIO's): one line per
// entry, CR LF after each line.
//
// Reading: lines end at LF, CR or CR LF; a missing last ending still yields the line. UTF-8 with its
// byte-order mark dropped; a file that is not valid UTF-8 as a whole is read as Windows-1252, as lists from
// the old platform are. Large files are read in pieces: Utf8Check decides the encoding over the whole file,
// then LineSplitter hands out its lines, so neither holds more than a piece and the longest line.
namespace ListCodec {

QStringList decode(const QByteArray& bytes);

// UTF-8, each line followed by CR LF.
QByteArray encode(const QStringList& lines);

enum class Encoding { Utf8, Windows1252 };

// Whether bytes fed piece by piece, cut anywhere, are valid UTF-8 as a whole.
class Utf8Check {
public:
    void feed(QByteArrayView piece);
    // True when every byte fed was valid UTF-8, with nothing cut off at the end.
    bool finish();

private:
    QByteArray m_tail;  // the last, possibly unfinished, sequence of the piece before
    bool m_valid = true;
};

// No line of a list is this long (no path is): a longer one is a bad line, found before it is held whole.
// Several read pieces long, so lines that cross pieces are still read.
constexpr qsizetype kLongestLine = 4 << 20;

// Finds where, in bytes fed piece by piece, cut anywhere, a line first grows longer than a bound (line ends
// as LineSplitter's). In a piece no longer than the bound only the lines at its two ends can pass it, so such
// a piece costs two short scans, one from each end.
class LongLineCheck {
public:
    explicit LongLineCheck(qint64 longest) : m_longest(longest) {}
    // The offset in the piece of the first byte past the bound; -1 while no line has passed it.
    qsizetype feed(QByteArrayView piece);

private:
    qint64 m_longest;
    qint64 m_run = 0;  // bytes of the line that goes on from the piece before
};

// Splits bytes fed piece by piece, cut anywhere, into lines and hands each on as UTF-8. A line is only valid
// while the call lasts.
class LineSplitter {
public:
    using LineFunction = std::function<void(QByteArrayView utf8Line)>;
    LineSplitter(Encoding encoding, LineFunction onLine);

    void feed(QByteArrayView piece);
    // Hands on a last line that had no ending.
    void finish();
    // How many lines were handed on so far.
    qint64 lines() const { return m_lines; }

private:
    void split(QByteArrayView piece);
    void emitLine(QByteArrayView line);

    Encoding m_encoding;
    LineFunction m_onLine;
    QByteArray m_head;  // the first bytes, until it is known whether they are a byte-order mark
    bool m_atStart = true;
    QByteArray m_partial;    // a line begun in an earlier piece
    bool m_afterCr = false;  // the piece before ended in CR, so a LF first in this one belongs to it
    QByteArray m_converted;  // a Windows-1252 line as UTF-8
    qint64 m_lines = 0;
};

// Windows-1252 text as UTF-8; the five undefined bytes keep their own code.
void appendCp1252AsUtf8(QByteArray& out, QByteArrayView bytes);

}  // namespace ListCodec
