#include "platform/files/memoryroom.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();

// A small file of /proc or /sys, whole; empty when it cannot be read.
QByteArray readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(64 * 1024);
}

// The number after "name:" in a "name: value kB" list, in bytes; -1 when it is not there.
qint64 kibField(const QByteArray& text, const QByteArray& name) {
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(name + ':')) continue;
        bool ok = false;
        const qint64 kib = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

qint64 systemAvailable() {
    const qint64 bytes = kibField(readSmall(QStringLiteral("/proc/meminfo")), "MemAvailable");
    return bytes < 0 ? kUnlimited : bytes;
}

// RLIMIT_AS counts address space, which the process already spends on its libraries and threads' stacks.
qint64 underAddressLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    bool ok = false;
    const qint64 pages = readSmall(QStringLiteral("/proc/self/statm")).split(' ').value(0).toLongLong(&ok);
    const qint64 used = ok ? pages * sysconf(_SC_PAGESIZE) : 0;
    return std::max<qint64>(qint64(limit.rlim_cur) - used, 0);
}

// cgroup v2: the group's memory.max less its memory.current ("max" when no limit is set).
qint64 underGroupLimit() {
    const QByteArray self = readSmall(QStringLiteral("/proc/self/cgroup"));
    for (const QByteArray& line : self.split('\n')) {
        if (!line.startsWith("0::")) continue;
        const QString folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(line.mid(3).trimmed());
        bool limited = false, counted = false;
        const qint64 max = readSmall(folder + QStringLiteral("/memory.max")).trimmed().toLongLong(&limited);
        const qint64 current =
            readSmall(folder + QStringLiteral("/memory.current")).trimmed().toLongLong(&counted);
        if (!limited) return kUnlimited;
        return std::max<qint64>(max - (counted ? current : 0), 0);
    }
    return kUnlimited;
}

}  // namespace

qint64 MemoryRoom::available() {
    return std::min({systemAvailable(), underAddressLimit(), underGroupLimit()});
}
