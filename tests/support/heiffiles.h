#pragma once

#include <QByteArray>
#include <QImage>

// HEIC and AVIF test pictures, encoded by libheif at test time; empty where this machine has no encoder.
enum class HeifKind { Heic, Avif };
QByteArray makeHeif(const QImage& picture, HeifKind kind, int orientation = 1);

// The same file with its primary image declaring another size (its "ispe" property), pixels unchanged.
QByteArray withDeclaredSize(QByteArray heif, quint32 width, quint32 height);

// Writes heif (laid ftyp, meta, mdat, as libheif writes it) to path with `gap` bytes of zeros at the end of
// its mdat box, sparse so they cost no disk, and with its meta box moved after the mdat box when metaLast;
// the pixels stay where the meta box says, so the file still decodes. False when it cannot be written so.
bool writeSpreadHeif(const QString& path, const QByteArray& heif, qint64 gap, bool metaLast);
