#pragma once

#include <functional>

class QWidget;

namespace WhenFramed {

// Calls then once the shown window has its frame from the window manager (its outer size then known), or on
// Wayland its size from the compositor, from the window's own events rather than by looking again on a timer;
// at once on the headless platform, which frames a window as it is shown, and after a second at most where no
// frame ever comes (no window manager).
// Not at all when the window goes first.
void call(QWidget* window, std::function<void()> then);

}  // namespace WhenFramed
