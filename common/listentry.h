#pragma once

#include <QString>

// A list entry names a file as "name@folder", e.g. "test.txt@c:\windows".
namespace ListEntry {

// The four line forms a list can be saved in.
enum class LineForm { NamesOnly, RegularPath, NameFirst, AsShown };

QString make(const QString& name, const QString& folder);

// 1-based position of the "@" that separates name and folder, 0 when there is none.
// Names may hold "@" themselves (icon@2x.png), so the separator is the first "@" directly followed by a
// drive-letter folder ("x:" then "\" or the end); without such an "@" it is the first "@".
qsizetype separatorPosition(const QString& entry);

// Throws Failure(InvalidArgument) when the entry has no "@".
QString namePiece(const QString& entry);
// The whole entry when it has no "@".
QString folderPiece(const QString& entry);
// Folder piece, "\", name piece. Throws like namePiece.
QString fullPath(const QString& entry);
// The line written for the entry in the given form; throws like namePiece where the form needs the "@".
QString formLine(const QString& entry, LineForm form);

}  // namespace ListEntry
