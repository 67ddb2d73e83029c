#pragma once

#include <functional>

class QWidget;

namespace WindowWatch {

// Asks settled(false) now and after each burst of the window's own events that can change its frame or size
// (expose, paint, move, resize, show, activation, a new state, hiding), until it answers true; after
// patienceMs, asks settled(true) once and stops whatever it answers. A window's frame arrives from the window
// manager some time after it is shown, with an event but no signal: this follows those events instead of
// looking again on a timer. Stops, asking nothing more, when the window is destroyed.
void watch(QWidget* window, int patienceMs, std::function<bool(bool late)> settled);

}  // namespace WindowWatch
