#pragma once

#include <QString>
#include <QStringList>

// A file box pattern: "*" and "?" wildcards matched without regard to case, several patterns separated by
// ";" ("*.bmp;*.png"). "*.*" and an empty pattern match every name.
class Wildcard {
public:
    explicit Wildcard(const QString& pattern);
    bool matches(QStringView name) const;

private:
    QStringList m_patterns;  // case-folded
    QStringList m_suffixes;  // the patterns that are "*" and plain text ("*.wav"), without the "*"
    bool m_matchesAll = false;
};
