/*
 * Test helpers. SandBox builds a temporary folder tree. writeFile and readFile move whole byte
 * arrays. makeWav assembles a mono PCM WAV in memory. statusOfChild runs code in a forked child
 * under a time limit. A write failure records a test failure, and a failed read returns an empty
 * array.
 */
#include "testutils.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <cstdio>

// The whole tree is deleted when the SandBox is destroyed.
SandBox::SandBox() { m_dir.setAutoRemove(true); }

void SandBox::fill(const QStringList& paths) {
    for (const QString& relative : paths) {
        const QString full = m_dir.filePath(relative);
        if (relative.endsWith(u'/')) {
            QDir().mkpath(full);
        } else {
            // Parent folders come first, so "a/b/c.txt" works and the file holds "c.txt".
            QDir().mkpath(QFileInfo(full).path());
            writeFile(full, QFileInfo(relative).fileName().toUtf8());
        }
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray makeWav(int milliseconds, int frequency, int sampleRate) {
    // For example, 100 ms at 22050 gives 2205 samples, which take two bytes each.
    const int samples = sampleRate * milliseconds / 1000;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<qint16>(12000 * std::sin(2 * M_PI * frequency * i / sampleRate));
        qToLittleEndian(v, data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav += "RIFF";
    // The RIFF size counts everything after its first 8 bytes: the 36 header bytes that follow,
    // plus the data.
    u32(36 + data.size());
    wav += "WAVE";
    wav += "fmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(sampleRate);
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(data.size());
    wav += data;
    return wav;
}

int statusOfChild(const std::function<int()>& body, int limitSeconds) {
    // Flushing before the fork stops buffered output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    // The child leaves through _exit, which skips exit handlers and static destructors. body's
    // return becomes its exit status.
    if (pid == 0) _exit(body());
    int status = 0;
    // It polls every 10 ms, so 30 seconds means up to 3000 checks.
    for (int waited = 0; waited < limitSeconds * 100; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // Reaping after the kill leaves no zombie behind.
    waitpid(pid, &status, 0);
    return -1;
}
