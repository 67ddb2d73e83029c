#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

// Whether bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing cut off at the end).
// Qt's stateless decoder lets a sequence cut off at the very end pass without an error.
bool isValidUtf8(QByteArrayView bytes);

// Bytes as they may be shown in a message, on a terminal or on the screen: well-formed UTF-8 as it is, each
// control character and each byte that is not part of a well-formed character as \xNN (a name that is not
// UTF-8 is shown byte for byte, and no byte can steer a terminal).
std::string escapedUtf8(std::string_view bytes);

// UTF-8 as text, every character kept: QString::fromUtf8 drops a U+FEFF that comes first as a byte-order
// mark, but at the start of a list's line or path it is a character of the name.
QString utf8ToText(QByteArrayView utf8);
