#include <gtest/gtest.h>

#include <QStringList>

#include "common/nameorder.h"

TEST(FolderReader, NameOrderIsQtsCaseInsensitiveOrderWithCaseAsTieBreak) {
    // Letters of both cases, digits and punctuation, letters whose folding is not ASCII's (é, ß, the
    // Kelvin sign), and characters outside the basic plane, some with case (Deseret).
    const QStringList pieces{"a",
                             "A",
                             "b",
                             "Z",
                             "z",
                             "0",
                             "_",
                             " ",
                             ".",
                             "é",
                             "É",
                             "ß",
                             "\u212a",
                             "k",
                             "K",
                             QString::fromUcs4(U"\U0001F600"),
                             QString::fromUcs4(U"\U0001F601"),
                             QString::fromUcs4(U"\U00010400"),
                             QString::fromUcs4(U"\U00010428")};
    auto reference = [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto randomName = [&] {
        QString name;
        const int length = int(next() % 6);
        for (int i = 0; i < length; ++i) name += pieces[int(next() % pieces.size())];
        return name;
    };
    for (int i = 0; i < 20000; ++i) {
        QString a = randomName(), b = randomName();
        if (next() % 2) b = a.left(int(next() % (a.size() + 1))) + b;  // shared beginnings are the usual case
        ASSERT_EQ(NameOrder::less(a, b), reference(a, b)) << a.toStdString() << " / " << b.toStdString();
    }
}
