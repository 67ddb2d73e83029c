#include "common/utf8.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// The length of the well-formed UTF-8 character at s[i] (no overlongs, no surrogates, not cut off), with its
// code point; 0 when the byte there starts none.
int characterAt(const unsigned char* s, qsizetype n, qsizetype i, unsigned int* codePoint) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        *codePoint = c;
        return 1;
    }
    int length;
    unsigned int min;
    unsigned int code;
    if ((c & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > n) return 0;
    for (int k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i + k] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    *codePoint = code;
    return length;
}

}  // namespace

bool isValidUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        unsigned int code = 0;
        const int length = characterAt(s, n, i, &code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string escapedUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto n = qsizetype(bytes.size());
    std::string shown;
    for (qsizetype i = 0; i < n;) {
        unsigned int code = 0;
        const int length = characterAt(s, n, i, &code);
        // C0 and C1 controls and DEL steer a terminal (ESC, CSI); a byte that starts no character is shown
        // as the byte it is, as ls -b shows it.
        if (length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            for (int k = 0; k < std::max(length, 1); ++k) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const unsigned char byte = s[i + k];
                shown += "\\x";
                shown += kHex[byte >> 4];
                shown += kHex[byte & 0xF];
            }
            i += std::max(length, 1);
            continue;
        }
        shown.append(bytes.substr(std::size_t(i), std::size_t(length)));
        i += length;
    }
    return shown;
}

QString utf8ToText(QByteArrayView utf8) {
    if (!utf8.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}
