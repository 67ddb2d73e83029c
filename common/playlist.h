#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <vector>

class Chance;
class PathList;

// The player's lists: full paths taken from the lines of a list file, and random orders to walk them in.
namespace PlayList {

// Lines longer than this many characters are entries; shorter ones, empty ones included, are passed over.
constexpr qsizetype kShortestEntry = 7;

// Fills list with the full paths (folder piece, "\", name piece) of the entry lines, in file order, followed
// by one empty slot. Throws Failure(InvalidArgument) at an entry line without "@"; list then holds the paths
// taken so far, followed by the empty slot.
void load(const QStringList& lines, QStringList& list);

// The step of load for one line: appends its full path to list when it is an entry line. Throws like load,
// after appending the empty slot.
void addLine(const QString& line, QStringList& list);

// The same for a line in UTF-8, into a packed list: the path's bytes are the line's, rearranged.
void addLine(QByteArrayView utf8Line, PathList& list);

}  // namespace PlayList

// A random order of 0 .. n - 1 (n >= 1): every index once, each order equally likely.
std::vector<qsizetype> ShuffleOrder(qsizetype n, Chance& chance);
