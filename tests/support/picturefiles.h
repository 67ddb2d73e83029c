#pragma once

#include <QByteArray>
#include <QString>

// Picture files the tests build byte by byte: headers that declare more than they hold, and files far larger
// than the disk they take.

// A one-bit grey PNG of width x height; with rows, all pixels are black (a few kilobytes however large),
// without, the file ends after its header.
QByteArray makePng(quint32 width, quint32 height, bool rows);

// A BMP file header declaring width x height at 24 bits, with no pixels after it.
QByteArray bmpHeader(qint32 width, qint32 height);

// A GIF of width x height whose left half is red and right half blue (its odd middle column blue).
QByteArray makeGif(quint16 width, quint16 height);

// A file of `size` bytes that starts with head and holds nothing else (sparse, so it costs no disk): what a
// reader that reads to the end would take minutes over. Fails the test when it cannot be made.
void writeHugeFile(const QString& path, const QByteArray& head, qint64 size);
