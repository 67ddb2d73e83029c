#include "common/nameorder.h"

#include <QString>
#include <algorithm>

#include "common/asciifold.h"
#include "common/utf8.h"

namespace NameOrder {

bool less(QStringView a, QStringView b) {
    // Most names are ASCII, where folding case is a subtraction; Qt's full folding is several times
    // slower, and a walk sorts every folder it reads. From the first difference outside ASCII on, Qt
    // decides, so the order is the same.
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = pa[i].unicode(), y = pb[i].unicode();
        if (x == y) continue;
        if (x < 128 && y < 128) {
            x = foldAscii(x);
            y = foldAscii(y);
            if (x != y) return x < y;
            continue;
        }
        // A surrogate pair is folded as one character.
        const qsizetype from = i > 0 && pa[i - 1].isHighSurrogate() ? i - 1 : i;
        const int c = a.sliced(from).compare(b.sliced(from), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool less(QByteArrayView a, QByteArrayView b) {
    // Where both are ASCII, UTF-8 and UTF-16 order alike, and making two strings per comparison would cost
    // more than the comparison: the read-ahead compares paths for every folder it hands over.
    const auto isAscii = [](QByteArrayView name) {
        return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 128; });
    };
    if (!isAscii(a) || !isAscii(b)) return less(utf8ToText(a), utf8ToText(b));
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char x = foldAscii(a[i]), y = foldAscii(b[i]);
        if (x != y) return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace NameOrder
