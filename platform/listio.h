#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// List files on disk, by drive path. Failures are thrown as Failure: 53 when the file does not exist.
namespace ListIO {

QStringList read(const QString& drivePath);

// Writes whole or not at all: the lines go to a temporary file that replaces the target only once every
// line is on disk, so a failed save leaves an existing file as it was.
void write(const QString& drivePath, const QByteArray& encoded);
void write(const QString& drivePath, const QStringList& lines);

}  // namespace ListIO
