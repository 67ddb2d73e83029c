#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Maps the programs' drive-letter paths onto Linux folders. "c:" is the home folder ($HOME) and "z:" is "/";
// DRIVE_C ... DRIVE_Z name another folder for a letter (tests use a temporary folder, users their
// collection).
namespace DriveMap {

// The letters that have a folder, as "c:", "z:", in order.
QStringList drives();

// The Linux path of a drive path; nullopt when it is not a drive path or its letter has no folder.
std::optional<QByteArray> toLinux(const QString& drivePath);

// The drive path of a Linux path under one of the drives (the deepest drive folder wins); nullopt when none
// holds it, a name in it cannot be written as a drive path, or it holds "." or ".." names.
std::optional<QString> fromLinux(const QByteArray& linuxPath);

// Whether a Linux file name can stand in a drive path: valid UTF-8, no "\" and no line break.
bool isWritableName(QByteArrayView name);

}  // namespace DriveMap
