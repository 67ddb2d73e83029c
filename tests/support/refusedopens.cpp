/*
 * Defines openat and openat64 for the test executable. Each call first asks the predicate of the
 * live RefusedOpens guard whether the resolved path is refused, and fails with EACCES if so.
 * Otherwise the call goes on to the next openat found by dlsym. The predicate sits in a shared_ptr
 * that is swapped under a mutex, so a caller holds its own reference while it runs. An atomic flag
 * lets opens skip the lock while no guard lives.
 */
#include "refusedopens.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using Refused = std::function<bool(const QByteArray&)>;

std::mutex refusedMutex;
std::shared_ptr<const Refused> refusedNow;  // guarded by refusedMutex
std::atomic<bool> anyRefused{false};        // spares every other open the lock

// The path an openat names, from its folder descriptor.
QByteArray named(int folderFd, const char* name) {
    // An absolute name is matched as is. A relative name is joined to the working folder or to the
    // folder descriptor's /proc link.
    if (name[0] == '/') return name;
    char folder[PATH_MAX];
    ssize_t length = -1;
    if (folderFd == AT_FDCWD) {
        length = getcwd(folder, sizeof folder) ? ssize_t(std::strlen(folder)) : -1;
    } else {
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(folderFd);
        length = readlink(link.constData(), folder, sizeof folder);
    }
    // When the folder's path cannot be found, the bare name is what gets matched.
    if (length < 0) return name;
    const QByteArray base(folder, length);
    // "." names the folder itself, so opening a folder's "." is matched against that folder's own
    // path.
    return std::strcmp(name, ".") == 0 ? base : base + '/' + name;
}

bool refuses(int folderFd, const char* name, int flags) {
    if (!anyRefused.load(std::memory_order_acquire) || (flags & O_PATH)) return false;
    std::shared_ptr<const Refused> refused;
    {
        std::lock_guard lock(refusedMutex);
        // The predicate is copied under the lock and called outside it, so opens made inside the
        // predicate do not wait on the lock.
        refused = refusedNow;
    }
    return refused && (*refused)(named(folderFd, name));
}

using OpenAt = int (*)(int, const char*, int, ...);

int openChecked(int folderFd, const char* name, int flags, mode_t mode) {
    if (refuses(folderFd, name, flags)) {
        errno = EACCES;
        return -1;
    }
    // A function-local static, so the symbol is looked up once, on the first call.
    static const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
    return real(folderFd, name, flags, mode);
}

mode_t modeOf(int flags, va_list arguments) {
    // A mode argument exists only with O_CREAT or O_TMPFILE. O_TMPFILE shares bits with
    // O_DIRECTORY, so all of its bits must match.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int openat(int folderFd, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openChecked(folderFd, name, flags, mode);
}

// The same function under the name that code built for large files calls.
extern "C" int openat64(int folderFd, const char* name, int flags, ...) __attribute__((alias("openat")));

// The flag is set after the predicate is stored, so an open that sees the flag also finds the
// predicate.
RefusedOpens::RefusedOpens(std::function<bool(const QByteArray&)> refused) {
    std::lock_guard lock(refusedMutex);
    refusedNow = std::make_shared<const Refused>(std::move(refused));
    anyRefused.store(true, std::memory_order_release);
}

RefusedOpens::~RefusedOpens() {
    std::lock_guard lock(refusedMutex);
    refusedNow.reset();
    anyRefused.store(false, std::memory_order_release);
}
