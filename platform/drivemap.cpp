/*
 * Translates drive paths such as "c:\a\b" to Linux paths and back. Each letter's folder comes from
 * its DRIVE_ variable, c defaulting to the home folder and z to "/", and is resolved and cached
 * until that variable changes. normalize checks and canonicalises a drive path, toLinux joins it
 * to its drive's folder, and fromLinux picks the deepest drive folder holding a Linux path and
 * rebuilds the drive path from the names below it.
 */
#include "platform/drivemap.h"

#include "common/utf8.h"

#include <QDir>

#include <climits>
#include <cstdlib>

namespace DriveMap {

namespace {

QByteArray resolveFolder(QByteArray folder) {
    // Relative folders would move with the working directory; links are resolved so fromLinux can match.
    char resolved[PATH_MAX];
    // When realpath fails, as for a missing folder, the setting is kept as written.
    if (realpath(folder.constData(), resolved)) folder = resolved;
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}

QByteArray folderOf(char letter) {
    // Paths are mapped once per folder during a walk, so the resolved folder is kept until its setting changes.
    struct Cached {
        QByteArray setting;
        QByteArray folder;
        bool valid = false;
    };
    // One entry per letter, indexed from 'a'; valid tells an entry never filled from one filled
    // with an empty setting.
    static Cached cache[26];
    static const char* names[26] = {"DRIVE_A", "DRIVE_B", "DRIVE_C", "DRIVE_D", "DRIVE_E", "DRIVE_F", "DRIVE_G",
                                    "DRIVE_H", "DRIVE_I", "DRIVE_J", "DRIVE_K", "DRIVE_L", "DRIVE_M", "DRIVE_N",
                                    "DRIVE_O", "DRIVE_P", "DRIVE_Q", "DRIVE_R", "DRIVE_S", "DRIVE_T", "DRIVE_U",
                                    "DRIVE_V", "DRIVE_W", "DRIVE_X", "DRIVE_Y", "DRIVE_Z"};
    // Callers pass lowercase letters only: the loops run 'a' to 'z', and toLinux takes the letter
    // from a normalised path.
    const int index = letter - 'a';
    QByteArray setting = qgetenv(names[index]);
    // The defaults apply only while the variable is unset or empty.
    if (setting.isEmpty()) {
        if (letter == 'c') setting = QFile::encodeName(QDir::homePath());
        if (letter == 'z') setting = "/";
    }
    Cached& entry = cache[index];
    // The folder is resolved again only when the setting differs from the one it was resolved
    // from.
    if (!entry.valid || entry.setting != setting) {
        entry.setting = setting;
        entry.folder = setting.isEmpty() ? QByteArray() : resolveFolder(setting);
        entry.valid = true;
    }
    return entry.folder;
}

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Most paths the boxes pass around are already canonical; checking is far cheaper than rebuilding.
bool isCanonical(const QString& path) {
    // Canonical means a lowercase letter, ":\", then names with no empty, "." or ".." part and no
    // trailing backslash.
    if (path.size() < 3 || path[0] < u'a' || path[0] > u'z' || path[1] != u':' || path[2] != u'\\') return false;
    if (path.size() == 3) return true;
    if (path.endsWith(u'\\')) return false;
    qsizetype partStart = 3;
    // i runs one past the end so the last name is checked too.
    for (qsizetype i = 3; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\') continue;
        const qsizetype length = i - partStart;
        if (length == 0) return false;
        // Example: "c:\a\\b" fails on its empty part, "c:\a\.." on "..".
        if (path[partStart] == u'.' && (length == 1 || (length == 2 && path[partStart + 1] == u'.'))) return false;
        partStart = i + 1;
    }
    return true;
}

}  // namespace

QStringList drives() {
    QStringList result;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!folderOf(letter).isEmpty()) result << QString(QChar(letter)) + u':';
    }
    return result;
}

std::optional<QString> normalize(const QString& drivePath) {
    // "c:" alone passes; "c:x" fails the next check.
    if (drivePath.size() < 2 || !isLetter(drivePath[0]) || drivePath[1] != u':') return std::nullopt;
    if (drivePath.size() > 2 && drivePath[2] != u'\\') return std::nullopt;
    // A "/" would become a Linux separator, and "a/../.." could then climb out of the drive's folder.
    if (drivePath.contains(u'/') || drivePath.contains(QChar(0))) return std::nullopt;
    if (isCanonical(drivePath)) return drivePath;
    QStringList parts;
    // Example: "C:\a\.\b\..\c" keeps a and c, giving "c:\a\c"; ".." at the root stays at the root.
    for (const QString& part : drivePath.mid(2).split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    // "c:" gives "c:\".
    QString result = drivePath.left(1).toLower() + QStringLiteral(":\\") + parts.join(u'\\');
    return result;
}

std::optional<QByteArray> toLinux(const QString& drivePath) {
    const auto normal = normalize(drivePath);
    if (!normal) return std::nullopt;
    QByteArray folder = folderOf(char(normal->at(0).unicode()));
    if (folder.isEmpty()) return std::nullopt;
    // The drive root maps to its folder itself.
    if (normal->size() == 3) return folder;
    QByteArray rest = QStringView(*normal).mid(3).toUtf8();
    rest.replace('\\', '/');
    // With folder "/home/u", "c:\a\b" gives "/home/u/a/b"; a folder of "/" gives "/a/b", not
    // "//a/b".
    return (folder == "/" ? QByteArray() : folder) + '/' + rest;
}

std::optional<QString> fromLinux(const QByteArray& linuxPath) {
    QByteArray path = linuxPath;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    char best = 0;
    qsizetype bestLength = -1;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QByteArray folder = folderOf(letter);
        if (folder.isEmpty()) continue;
        // The '/' test keeps "/home/u2" out of a drive at "/home/u"; "/" holds every path.
        const bool holds = path == folder || folder == "/" ||
                           (path.startsWith(folder) && path.at(folder.size()) == '/');
        // The deepest folder wins; among equals the first letter, so "c:" beats "z:" only by depth.
        if (holds && folder.size() > bestLength) {
            best = letter;
            bestLength = folder.size();
        }
    }
    if (!best) return std::nullopt;
    // A bestLength of 1 is the folder "/", so only the leading slash is cut.
    const QByteArray rest = bestLength == 1 ? path.mid(1) : path.mid(bestLength + 1);
    QString result = QString(QChar(best)) + QStringLiteral(":\\");
    bool first = true;
    for (const QByteArray& name : rest.split('/')) {
        // Empty names from doubled slashes are skipped.
        if (name.isEmpty()) continue;
        // One name that could not be written back fails the whole path.
        if (!isWritableName(name)) return std::nullopt;
        if (!first) result += u'\\';
        result += QString::fromUtf8(name);
        first = false;
    }
    return result;
}

bool isWritableName(QByteArrayView name) {
    for (char c : name) {
        // A backslash would read as a separator once in a drive path.
        if (c == '\\' || c == '\n' || c == '\r') return false;
    }
    // Invalid UTF-8 would not survive fromUtf8 unchanged, so toLinux could not give back the same
    // bytes.
    return isValidUtf8(name);
}

// "c:\" and "a" give "c:\a"; "c:\a" and "b" give "c:\a\b".
QString join(const QString& folder, const QString& name) {
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

}  // namespace DriveMap
