#include "platform/app/endprocess.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/sound/sound.h"

namespace App {

namespace {

// Closes the sound device on a thread of its own and waits for that at most waitMs.
void shutdownSound(int waitMs) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    try {
        std::thread([closed] {
            Sound::shutdown();
            closed->set_value();
        }).detach();
    } catch (const std::system_error&) {
        Sound::shutdown();  // no thread to be had: the mixer's own limits bound the close
        return;
    }
    done.wait_for(std::chrono::milliseconds(waitMs));
}

}  // namespace

void endProcess(int soundWaitMs) {
    shutdownSound(soundWaitMs);
    std::fflush(nullptr);
    // Straight out: the walk may be several handlers deep, and nothing is left to save. Qt's teardown is
    // skipped too: it only frees what the system takes back anyway.
    _exit(0);
}

}  // namespace App
