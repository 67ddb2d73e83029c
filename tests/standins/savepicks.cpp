/*
 * Lets a test's function pick the path the save dialog returns, until the returned guard goes.
 */
#include "platform/app/savedialog.h"
#include "standins.h"

namespace {

std::function<QString(const SaveDialog&)>& script() {
    static std::function<QString(const SaveDialog&)> pick;
    return pick;
}

}  // namespace

// With no function set, the empty string answers as a cancel.
QString SaveDialog::pickLinuxPath(QWidget*) const { return script() ? script()(*this) : QString(); }

Restore StandIn::pickSavePaths(std::function<QString(const SaveDialog&)> pick) {
    script() = std::move(pick);
    return Restore([] { script() = nullptr; });
}
