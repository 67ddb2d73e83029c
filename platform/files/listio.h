#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>

// List files on disk, by drive path of any length. Failures are thrown as Failure: 53 when the file does not
// exist, 61 when the disk is full or the file size limit reached, 75 for any other reason the file cannot be
// read or written, with the system's own text.
namespace ListIO {

// Calls onLine with each line of the list file, in order, as UTF-8 (see ListCodec for line ends and
// encodings). The file is read in pieces, so memory stays at a piece and the longest line whatever the file's
// size. Only a regular file is read, and a read that would wait for data fails instead: a file that stat
// calls regular can still be a kernel interface that blocks (a link to /proc/kmsg). A line longer than
// ListCodec::kLongestLine bytes throws Failure(InvalidArgument) naming the file and the line's number, once
// the lines before it were handed on. beforeLines, when given, hears how many bytes the lines will hold in
// all (as read, line ends included) before the first line comes, so a caller can make room once. Once stop
// is requested, reading ends at the next piece and no line after it is handed on; the caller tells such an
// end by its stop token.
void forEachLine(const QString& drivePath, const std::function<void(QByteArrayView utf8Line)>& onLine,
                 const std::function<void(qint64 bytes)>& beforeLines = {}, std::stop_token stop = {});

// Whether the list file is there to read: false when it is missing, true when it opens for reading. A file
// that is there but cannot be read throws the Failure forEachLine would.
bool present(const QString& drivePath);

QStringList read(const QString& drivePath);

// Writes whole or not at all: the lines go to a temporary file that replaces the target only once every
// line is on disk, so a failed save leaves an existing file as it was. The replacement keeps the old file's
// mode, ACL and extended attributes, but its owner can always read and write it; where the ACL cannot go
// across, no one else may read it who could not before. Links are followed under SaveTarget's rule.
void write(const QString& drivePath, const QByteArray& encoded);
void write(const QString& drivePath, const QStringList& lines);

}  // namespace ListIO
