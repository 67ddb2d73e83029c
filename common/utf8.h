#pragma once

#include <QByteArrayView>

// Whether bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing cut off at the end).
// Qt's stateless decoder lets a sequence cut off at the very end pass without an error.
bool isValidUtf8(QByteArrayView bytes);
