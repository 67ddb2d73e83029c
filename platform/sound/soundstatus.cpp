#include <mutex>

#include "common/postto.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundbackend.h"

// What plays now, the end of a sound told to the window, and the device's release.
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

}  // namespace

bool isPlaying() { return SoundBackend::isPlaying(); }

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
    if (handler.context) PostTo::post(handler.context, handler.ended);
}

}  // namespace Sound
