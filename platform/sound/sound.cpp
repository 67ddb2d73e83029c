#include "platform/sound/sound.h"

#include <mutex>

#include "platform/files/drivemap.h"
#include "platform/sound/soundbackend.h"

namespace Sound {

namespace {

struct EndedHandler {
    std::mutex mutex;
    QObject* context = nullptr;
    std::function<void()> ended;
};

EndedHandler& endedHandler() {
    static auto* handler = new EndedHandler;  // never destroyed: the audio thread may report during exit
    return *handler;
}

std::function<bool(const QString&, int)>& playHook() {
    static std::function<bool(const QString&, int)> hook;
    return hook;
}

}  // namespace

bool play(const QString& drivePath, int flags) {
    if (playHook()) return playHook()(drivePath, flags);
    const auto linuxPath = DriveMap::toLinux(drivePath);
    // A path no drive holds plays like a missing file: the back end then decides on the default sound.
    return SoundBackend::play(linuxPath.value_or(QByteArray()), flags);
}

void prepare() {
    if (!playHook()) SoundBackend::prepare();
}

void shutdown() { SoundBackend::shutdown(); }

void setEndedHandler(QObject* context, std::function<void()> ended) {
    EndedHandler& handler = endedHandler();
    std::lock_guard lock(handler.mutex);
    handler.context = ended ? context : nullptr;
    handler.ended = context ? std::move(ended) : nullptr;
}

void clearEndedHandler(QObject* context) {
    EndedHandler& handler = endedHandler();
    std::lock_guard lock(handler.mutex);
    if (handler.context != context) return;
    handler.context = nullptr;
    handler.ended = nullptr;
}

void reportEnded() {
    EndedHandler& handler = endedHandler();
    std::lock_guard lock(handler.mutex);
    // Posted under the lock, so the context cannot go in between; a call for a context that goes before it
    // runs is dropped with it.
    if (handler.context) QMetaObject::invokeMethod(handler.context, handler.ended, Qt::QueuedConnection);
}

void setPlayHookForTesting(std::function<bool(const QString&, int)> hook) { playHook() = std::move(hook); }

}  // namespace Sound
