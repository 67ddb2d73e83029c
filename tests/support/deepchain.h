#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "testutils.h"

// A chain of folders all called name below top, made and removed a level at a time relative to the one
// above, since past PATH_MAX no whole path reaches the bottom. files are made in the bottom folder.
class Chain {
public:
    Chain(const QString& top, const QByteArray& name, int levels, const QStringList& files)
        : m_top(QFile::encodeName(top)), m_name(name) {
        int at = open(m_top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && at >= 0; ++i) {
            if (mkdirat(at, name.constData(), 0700) != 0) break;
            const int next = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
            ++m_levels;
        }
        for (const QString& file : files) {
            m_files << QFile::encodeName(file);
            close(openat(at, m_files.constLast().constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        }
        if (at >= 0) close(at);
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() {
        // Down to the bottom, then up through "..", emptying each folder and removing the one below.
        int at = open(m_top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < m_levels && at >= 0; ++i) {
            const int next = openat(at, m_name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
        }
        for (const QByteArray& file : m_files) unlinkat(at, file.constData(), 0);
        for (int i = 0; i < m_levels && at >= 0; ++i) {
            const int up = openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = up;
            unlinkat(at, m_name.constData(), AT_REMOVEDIR);
        }
        if (at >= 0) close(at);
    }
    int levels() const { return m_levels; }

private:
    QByteArray m_top;
    QByteArray m_name;
    QList<QByteArray> m_files;
    int m_levels = 0;
};

// The drive path of a chain's folder that many levels down: "c:\name\name...".
inline QString chainPath(const QString& name, int levels) {
    QStringList parts;
    for (int i = 0; i < levels; ++i) parts << name;
    return "c:\\" + parts.join(u'\\');
}

// Drive c: is a sandbox that the tests fill with their chains.
class DeepChainTest : public ::testing::Test {
protected:
    SandBox m_box;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
};
