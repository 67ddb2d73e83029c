#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// A figure of this process's memory from /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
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
