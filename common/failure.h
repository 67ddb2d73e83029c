#pragma once

#include <QString>

#include <exception>

// A failed operation: a number the callers tell failures apart by, and a text for the user.
class Failure : public std::exception {
public:
    static constexpr int InvalidArgument = 5;
    static constexpr int FileNotFound = 53;

    Failure(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8()) {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};
