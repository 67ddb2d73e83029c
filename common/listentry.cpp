/*
 * Builds entries of the form name@folder, splits them at their separator and renders a
 * SortedStrings list as list-file bytes in one of four line forms. Both separatorPosition
 * overloads share separatorIn, so a QString entry and its UTF-8 bytes pick the same "@".
 * namePiece, fullPath and formLine throw Failure when there is none.
 */
#include "common/listentry.h"

#include "common/drivepath.h"
#include "common/failure.h"
#include "common/sortedstrings.h"
#include "common/utf8.h"

namespace ListEntry {

QString make(QStringView name, QStringView folder) {
    QString entry;
    entry.reserve(name.size() + 1 + folder.size());
    entry.append(name).append(u'@').append(folder);
    return entry;
}

namespace {

template <typename View>
qsizetype separatorIn(View entry) {
    const qsizetype first = entry.indexOf('@');
    if (first < 0) return 0;
    for (qsizetype at = first; at >= 0; at = entry.indexOf('@', at + 1)) {
        if (DrivePath::isDriveFolderAt(entry, at + 1)) return at + 1;
    }
    return first + 1;
}

}  // namespace

qsizetype separatorPosition(const QString& entry) { return separatorIn(QStringView(entry)); }
qsizetype separatorPosition(QByteArrayView utf8Entry) { return separatorIn(utf8Entry); }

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

QByteArray formLines(const SortedStrings& items, LineForm form) {
    if (form != LineForm::AsShown) {
        const QString first = items.isEmpty() ? QString() : items.at(0);
        if (separatorPosition(first) == 0) throw Failure(Failure::InvalidArgument);
    }
    QByteArray bytes;
    // When a later entry has no "@", formLine throws out of forEach, so the partly built bytes are
    // never returned.
    items.forEach([&](QByteArrayView utf8) {
        if (form == LineForm::AsShown || form == LineForm::NameFirst) {
            bytes.append(utf8);
        } else {
            bytes.append(formLine(utf8ToText(utf8), form).toUtf8());
        }
        bytes.append("\r\n");
    });
    return bytes;
}

}  // namespace ListEntry
