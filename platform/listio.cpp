/*
 * Reads and writes list files given by drive path. DriveMap turns the path into a Linux name;
 * reads go through stat and QFile, then ListFile::decode, and writes go through QSaveFile. Every
 * failure is thrown as a Failure that carries the drive path.
 */
#include "platform/listio.h"

#include "common/failure.h"
#include "common/listfile.h"
#include "platform/drivemap.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace ListIO {

namespace {

QString linuxName(const QString& drivePath) {
    const auto path = DriveMap::toLinux(drivePath);
    // A drive path with no Linux mapping fails as PathNotFound.
    if (!path) throw Failure(Failure::PathNotFound, drivePath);
    return QFile::decodeName(*path);
}

}  // namespace

QStringList read(const QString& drivePath) {
    const QString path = linuxName(drivePath);
    struct stat st;
    // A failed stat is reported as FileNotFound, whatever its cause.
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        throw Failure(Failure::FileNotFound, drivePath);
    }
    // Only a regular file: reading a FIFO or a device could wait for ever.
    if (!S_ISREG(st.st_mode)) {
        throw Failure(Failure::PathFileAccessError, drivePath);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(Failure::PathFileAccessError, QStringLiteral("%1 (%2)").arg(drivePath, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Errors during readAll are checked separately from open, so a partial read is not decoded.
    if (file.error() != QFileDevice::NoError) {
        throw Failure(Failure::PathFileAccessError, QStringLiteral("%1 (%2)").arg(drivePath, file.errorString()));
    }
    return ListFile::decode(bytes);
}

void write(const QString& drivePath, const QByteArray& encoded) {
    QSaveFile file(linuxName(drivePath));
    // A short write counts as failure, as does a failed commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit()) {
        // The reason is read before cancelWriting discards the temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Failure(Failure::PathFileAccessError, QStringLiteral("%1 (%2)").arg(drivePath, reason));
    }
}

void write(const QString& drivePath, const QStringList& lines) { write(drivePath, ListFile::encode(lines)); }

}  // namespace ListIO
