#pragma once

#include <QFont>
#include <QStringList>

// A font by its old name where the system has it, else the closest: Liberation Sans has Arial's metrics,
// DejaVu Sans is on every system.
inline QFont namedFont(const QStringList& families, double points, bool bold = true) {
    QFont font;
    font.setFamilies(families +
                     QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
