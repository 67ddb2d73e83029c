#pragma once

#include <Qt>
#include <functional>

class QWidget;

// A main window with a fixed single border: a close box but no minimize or maximize box, filling the screen's
// free area as a maximized window does, and not resizable by the user.
namespace FixedWindow {

Qt::WindowFlags flags();

// Shows the window over the screen's free area, its frame included, and keeps that size; then calls placed.
// The frame is known only once the window manager has framed the window, so this ends in the event loop.
void showMaximized(QWidget* window, const std::function<void()>& placed = {});

// The whole screen, without a frame and over the panels; its size then follows the screen. showMaximized
// brings the window back.
void showFullScreen(QWidget* window);

}  // namespace FixedWindow
