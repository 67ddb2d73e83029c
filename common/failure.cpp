/*
 * Builds a failure's text from its number's standard text and an optional detail, keeping a UTF-8
 * copy for what().
 */
#include "common/failure.h"

// m_what reads m_description, which is declared before it and so is built first.
Failure::Failure(int number, const QString& detail)
    : m_number(number),
      m_description(detail.isEmpty() ? standardText(number)
                                     : standardText(number) + QStringLiteral(": ") + detail),
      m_what(m_description.toUtf8()) {}

QString Failure::standardText(int number) {
    switch (number) {
        case InvalidArgument:
            return QStringLiteral("Invalid procedure call or argument");
        case OutOfMemory:
            return QStringLiteral("Out of memory");
        case FileNotFound:
            return QStringLiteral("File not found");
        case DiskFull:
            return QStringLiteral("Disk full");
        case PathFileAccessError:
            return QStringLiteral("Path/File access error");
        case PathNotFound:
            return QStringLiteral("Path not found");
        // An unused number with detail "x" gives the description ": x".
        default:
            return {};
    }
}
