#include "common/drivepath.h"

#include <QStringList>

namespace DrivePath {

namespace {

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Most paths the boxes pass around are already canonical; checking is far cheaper than rebuilding.
bool isCanonical(const QString& path) {
    if (path.size() < 3 || path[0] < u'a' || path[0] > u'z' || path[1] != u':' || path[2] != u'\\')
        return false;
    if (path.size() == 3) return true;
    if (path.endsWith(u'\\')) return false;
    qsizetype partStart = 3;
    for (qsizetype i = 3; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\') continue;
        const qsizetype length = i - partStart;
        if (length == 0) return false;
        if (path[partStart] == u'.' && (length == 1 || (length == 2 && path[partStart + 1] == u'.')))
            return false;
        partStart = i + 1;
    }
    return true;
}

}  // namespace

namespace {

// The characters looked at are all ASCII, so the rule reads UTF-16 and UTF-8 alike.
template <typename View>
bool driveFolderAt(View s, qsizetype i) {
    if (i < 0 || i + 1 >= s.size()) return false;
    if (!isLetter(QChar(s[i])) || s[i + 1] != ':') return false;
    return i + 2 == s.size() || s[i + 2] == '\\';
}

}  // namespace

bool isDriveFolderAt(QStringView s, qsizetype i) { return driveFolderAt(s, i); }
bool isDriveFolderAt(QByteArrayView utf8, qsizetype i) { return driveFolderAt(utf8, i); }

std::optional<QString> normalize(const QString& drivePath) {
    if (!isDriveFolderAt(drivePath, 0)) return std::nullopt;
    // A "/" would become a Linux separator, and "a/../.." could then climb out of the drive's folder.
    if (drivePath.contains(u'/') || drivePath.contains(QChar(0))) return std::nullopt;
    if (isCanonical(drivePath)) return drivePath;
    // A walk moves up a folder after each one: "c:\a\b\.." needs no rebuilding.
    if (drivePath.endsWith(QStringLiteral("\\.."))) {
        const QString folder = drivePath.chopped(3);
        if (isCanonical(folder)) {
            if (folder.size() == 3) return folder;  // above a drive's root is the root
            const qsizetype cut = folder.lastIndexOf(u'\\');
            return folder.left(cut == 2 ? 3 : cut);
        }
    }
    QStringList parts;
    for (const QString& part : drivePath.mid(2).split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return drivePath.left(1).toLower() + QStringLiteral(":\\") + parts.join(u'\\');
}

QString join(QStringView folder, QStringView name) {
    QString path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.endsWith(u'\\')) path.append(u'\\');
    path.append(name);
    return path;
}

}  // namespace DrivePath
