#pragma once

class QWidget;

// What assistive tools see of a program's own top-level windows: a frame named by its title. Qt shows a plain
// top-level widget as a filler, which a screen reader does not announce as a window.
namespace FrameAccessible {

// Marks a top-level window as a frame; call before it is shown.
void expose(QWidget* window);

}  // namespace FrameAccessible
