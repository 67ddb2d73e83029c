#include "common/listentry.h"

#include "common/failure.h"

namespace ListEntry {

namespace {

bool isDriveFolderAt(const QString& s, qsizetype i) {
    if (i + 1 >= s.size()) return false;
    const QChar letter = s[i];
    const bool isLetter = (letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z');
    if (!isLetter || s[i + 1] != u':') return false;
    return i + 2 == s.size() || s[i + 2] == u'\\';
}

}  // namespace

QString make(const QString& name, const QString& folder) { return name + u'@' + folder; }

qsizetype separatorPosition(const QString& entry) {
    const qsizetype first = entry.indexOf(u'@');
    if (first < 0) return 0;
    for (qsizetype at = first; at >= 0; at = entry.indexOf(u'@', at + 1)) {
        if (isDriveFolderAt(entry, at + 1)) return at + 1;
    }
    return first + 1;
}

QString namePiece(const QString& entry) {
    const qsizetype p = separatorPosition(entry);
    if (p == 0) throw Failure(Failure::InvalidArgument);
    return entry.left(p - 1);
}

QString folderPiece(const QString& entry) { return entry.mid(separatorPosition(entry)); }

QString fullPath(const QString& entry) {
    const QString name = namePiece(entry);
    return folderPiece(entry) + u'\\' + name;
}

QString formLine(const QString& entry, LineForm form) {
    switch (form) {
        case LineForm::NamesOnly:
            return namePiece(entry);
        case LineForm::RegularPath:
            return fullPath(entry);
        case LineForm::NameFirst:
        case LineForm::AsShown:
            break;
    }
    return entry;
}

}  // namespace ListEntry
