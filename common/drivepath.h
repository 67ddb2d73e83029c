#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The string rules of drive-letter paths ("c:\Music\ding.wav"), with no file system involved.
namespace DrivePath {

// Whether s holds a drive folder at i: a letter, ":", then "\" or the end of s ("c:", "c:\x").
bool isDriveFolderAt(QStringView s, qsizetype i);
bool isDriveFolderAt(QByteArrayView utf8, qsizetype i);

// Canonical form: lower-case letter, single "\" separators, "." and ".." resolved (never above the root),
// a root keeps its trailing "\" ("c:\") and other folders have none. nullopt when it is not a drive path,
// or when it holds "/" or NUL, which a Linux path would take for a separator or an end.
std::optional<QString> normalize(const QString& drivePath);

// Joins a folder and a name the way the boxes show paths: "c:\" + "x" gives "c:\x", "c:\a" + "x" "c:\a\x".
QString join(QStringView folder, QStringView name);

}  // namespace DrivePath
