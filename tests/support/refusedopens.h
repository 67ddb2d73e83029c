#pragma once

#include <QByteArray>
#include <functional>

// Stands in for files and folders the user may not read. The tests run as root, who may open anything; while
// a guard lives, an open for reading of a path it refuses fails with EACCES, as it does for a user without
// the right. (A path-only open, O_PATH, still succeeds, as it does for that user.) The programs' code opens
// through openat, which this defines for the test executable that uses it, so the program needs no hook.
class RefusedOpens {
public:
    explicit RefusedOpens(std::function<bool(const QByteArray& linuxPath)> refused);
    ~RefusedOpens();
    RefusedOpens(const RefusedOpens&) = delete;
    RefusedOpens& operator=(const RefusedOpens&) = delete;
};
