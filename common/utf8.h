#pragma once

#include <QByteArrayView>
#include <QString>

// Whether bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing cut off at the end).
// Qt's stateless decoder lets a sequence cut off at the very end pass without an error.
bool isValidUtf8(QByteArrayView bytes);

// UTF-8 as text, every character kept: QString::fromUtf8 drops a U+FEFF that comes first as a byte-order
// mark, but at the start of a list's line or path it is a character of the name.
QString utf8ToText(QByteArrayView utf8);
