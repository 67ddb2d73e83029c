#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class SortedStrings;

// A list entry names a file as "name@folder", e.g. "test.txt@c:\windows".
namespace ListEntry {

// The four line forms a list can be saved in.
enum class LineForm { NamesOnly, RegularPath, NameFirst, AsShown };

QString make(QStringView name, QStringView folder);

// 1-based position of the "@" that separates name and folder, 0 when there is none.
// Names may hold "@" themselves (icon@2x.png), so the separator is the first "@" directly followed by a
// drive-letter folder ("x:" then "\" or the end); without such an "@" it is the first "@".
qsizetype separatorPosition(const QString& entry);
// The same for an entry in UTF-8, in bytes; the characters the rule looks for are all ASCII.
qsizetype separatorPosition(QByteArrayView utf8Entry);

// Throws Failure(InvalidArgument) when the entry has no "@".
QString namePiece(const QString& entry);
// The whole entry when it has no "@".
QString folderPiece(const QString& entry);
// Folder piece, "\", name piece. Throws like namePiece.
QString fullPath(const QString& entry);
// The line written for the entry in the given form; throws like namePiece where the form needs the "@".
QString formLine(const QString& entry, LineForm form);

// A whole list in a form, as the bytes of a list file (UTF-8, CR LF after each line). Every form but AsShown
// needs an "@" in the first entry; the forms that split entries need one in each. A failure throws before
// anything is returned, so a caller never writes half a list.
QByteArray formLines(const SortedStrings& items, LineForm form);

}  // namespace ListEntry
