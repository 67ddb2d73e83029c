#pragma once

#include <QString>
#include <exception>

// A failed operation: a number the callers tell failures apart by, and a text for the user. Every number the
// programs use, and its text, is here.
class Failure : public std::exception {
public:
    static constexpr int InvalidArgument = 5;
    static constexpr int OutOfMemory = 7;
    static constexpr int FileNotFound = 53;
    static constexpr int DiskFull = 61;
    static constexpr int PathFileAccessError = 75;
    static constexpr int PathNotFound = 76;

    // The standard text of the number, then ": " and the detail (a path, the system's reason) when given.
    explicit Failure(int number, const QString& detail = {});

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    // "Invalid procedure call or argument" and the like; empty for a number the programs do not use.
    static QString standardText(int number);

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};
