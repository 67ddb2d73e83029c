#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "common/packedpaths.h"
#include "guards.h"

// Test failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A play list's paths, to compare and print.
inline QStringList strings(const PackedPaths& list) {
    QStringList all;
    for (qsizetype i = 0; i < list.size(); ++i) all << list.at(i);
    return all;
}

// A temporary folder filled from relative paths; a path ending in "/" is a folder, others are files holding
// their own name.
class SandBox {
public:
    SandBox();
    explicit SandBox(const QStringList& paths) : SandBox() { fill(paths); }
    void fill(const QStringList& paths);
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// A short mono 16-bit PCM WAV file of a sine tone.
QByteArray makeWav(int milliseconds, int frequency = 440, int sampleRate = 22050);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Runs body in a child process and returns its wait status, or -1 when it had to be killed after the limit:
// a hang or a death by signal then fails one test instead of the whole run.
int statusOfChild(const std::function<int()>& body, int limitSeconds = 30);
