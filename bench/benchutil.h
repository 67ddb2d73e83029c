#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

// A figure of this process's memory from /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
// Random colours, a tenth of the pixels white and scattered, so no run of them helps a keyed drawing or a
// decoder: the same picture for a given size every time.
inline QImage noisyPicture(int size) {
    QImage picture(size, size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::bernoulli_distribution isWhite(0.1);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < size; ++x)
            row[x] = 0xFF000000 | (isWhite(random) ? 0xFFFFFF : random() & 0xFEFEFE);
    }
    return picture;
}

inline long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == key) {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Resident memory of this process now, and its peak so far, in KiB.
inline long residentKiB() { return statusKiB("VmRSS:"); }
inline long peakKiB() { return statusKiB("VmHWM:"); }

inline double median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Wall time of one call, in milliseconds.
template <typename F>
double timeMs(F&& f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return clock.nsecsElapsed() / 1e6;
}

// A process as /usr/bin/time sees it: wall time from the fork until it was reaped, the user and system time
// of all its threads (and of the children it waited for), its peak resident memory.
struct ProcessTimes {
    double wallMs = 0;
    double cpuMs = 0;
    long maxRssKiB = 0;
    int status = -1;    // as wait4 gives it
    QByteArray report;  // what it wrote on its descriptor reportFd
};

inline bool succeeded(const ProcessTimes& p) { return WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0; }

// Reads a descriptor to its end.
inline QByteArray readAll(int fd) {
    QByteArray text;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer.data(), got);
    }
    return text;
}

// Runs a program (args[0]) in the folder cwd (here when empty), with the same environment, its descriptor
// reportFd (3, or 1 for what it prints) a pipe read to the end; stderr to /dev/null when quiet. It is
// timed by proctime, built beside the benchmarks, which forks it from a small process as /usr/bin/time does.
inline ProcessTimes runProcess(const QByteArrayList& args, const QByteArray& cwd = {}, int reportFd = 3,
                               bool quiet = false) {
    ProcessTimes times;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string launcher = length > 0 ? std::string(self, size_t(length)) : std::string();
    launcher = launcher.substr(0, launcher.rfind('/') + 1) + "proctime";
    std::vector<char*> argv{launcher.data(), const_cast<char*>("4")};
    for (const QByteArray& arg : args) argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    int report[2], figures[2];
    if (pipe2(report, O_CLOEXEC) != 0) return times;
    if (pipe2(figures, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        return times;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], reportFd);
    posix_spawn_file_actions_adddup2(&actions, figures[1], 4);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    close(figures[1]);
    if (spawned == 0) {
        times.report = readAll(report[0]);
        const QByteArrayList line = readAll(figures[0]).trimmed().split(' ');
        int launcherStatus = 0;
        while (waitpid(pid, &launcherStatus, 0) < 0 && errno == EINTR) {
        }
        if (line.size() == 5) {
            times.wallMs = line[0].toDouble() / 1e6;
            times.cpuMs = (line[1].toDouble() + line[2].toDouble()) / 1e3;
            times.maxRssKiB = line[3].toLong();
            times.status = line[4].toInt();
        } else {
            std::fprintf(stderr, "benchmark: %s did not time the run (is it built?)\n", launcher.c_str());
        }
    } else {
        std::fprintf(stderr, "benchmark: cannot run %s\n", launcher.c_str());
    }
    close(report[0]);
    close(figures[0]);
    return times;
}
