#pragma once

#include <QByteArray>
#include <QStringList>

// The text of a list file: one line per entry, CR LF after each line.
namespace ListFile {

// Lines end at LF, CR or CR LF; a missing last ending still yields the line. UTF-8 with its byte-order mark
// dropped; text that is not valid UTF-8 is read as Windows-1252, as lists from the old platform are.
QStringList decode(const QByteArray& bytes);

// UTF-8, each line followed by CR LF.
QByteArray encode(const QStringList& lines);

}  // namespace ListFile
