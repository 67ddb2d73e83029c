#pragma once

#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <utility>

namespace PostTo {

// Taken on both sides of a hand-over (see post).
inline std::mutex& handOver() {
    static std::mutex lock;
    return lock;
}

// Runs f on context's thread, from its event loop; dropped with context when it goes first. Qt passes the
// call from one thread to the other under a lock of its own, which ThreadSanitizer does not see: this lock,
// taken where the call is made and again before it runs, shows it what Qt guarantees, that f and all it
// holds are made before it runs.
template <typename F>
void post(QObject* context, F&& f) {
    std::lock_guard made(handOver());
    QMetaObject::invokeMethod(
        context,
        [f = std::forward<F>(f)]() mutable {
            { std::lock_guard seen(handOver()); }
            f();
        },
        Qt::QueuedConnection);
}

}  // namespace PostTo
