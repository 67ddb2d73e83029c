#pragma once

#include <QByteArray>
#include <QImage>

// HEIC and AVIF test pictures, encoded by libheif at test time; empty where this machine has no encoder.
enum class HeifKind { Heic, Avif };
QByteArray makeHeif(const QImage& picture, HeifKind kind, int orientation = 1);
