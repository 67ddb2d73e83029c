/*
 * Stands in for ending the process in tests: the function a test sets is called, and the program
 * keeps running.
 */
#include "platform/app/endprocess.h"
#include "standins.h"

namespace {

std::function<void()>& script() {
    static std::function<void()> ended;
    return ended;
}

}  // namespace

void App::endProcess(int) {
    if (script()) script()();
}

Restore StandIn::countEnds(std::function<void()> ended) {
    script() = std::move(ended);
    return Restore([] { script() = nullptr; });
}
