#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <stop_token>
#include <vector>

class Chance;
class PackedPaths;

// The player's lists: full paths taken from the lines of a list file, and random orders to walk them in.
namespace PlayList {

// Lines of at least this many characters (UTF-16 units) are entries; shorter ones, empty ones included, are
// passed over.
constexpr qsizetype kShortestEntry = 7;

// Appends the full path (folder piece, "\", name piece) of a UTF-8 line of a list file to list, when the line
// is an entry line; the path's bytes are the line's, rearranged. A caller appends the empty slot after the
// last line. Throws Failure(InvalidArgument) at an entry line without "@", after appending the empty slot, so
// list then holds the paths taken so far followed by it.
void addLine(QByteArrayView utf8Line, PackedPaths& list);

// What a list file of this many bytes costs once loaded and shuffled, about: its paths' text, and 12 bytes a
// path for where it ends and its place in the order, which for typical lines (50 bytes) is a quarter more.
constexpr qint64 memoryFor(qint64 fileBytes) { return fileBytes + fileBytes / 4; }

}  // namespace PlayList

// A random order of 0 .. n - 1 (n >= 1): every index once, each order equally likely. Stops early, with an
// order not to be used, once stop is requested: an order of tens of millions takes a second.
std::vector<qsizetype> ShuffleOrder(qsizetype n, Chance& chance, std::stop_token stop = {});
