#pragma once

#include <Qt>
#include <functional>

class QWidget;

// A main window with a fixed single border: a close box but no minimize or maximize box, filling the free
// area of its screen as a maximized window does, and not resizable by the user.
namespace FixedWindow {

Qt::WindowFlags flags();

// Shows the window over the free area of its screen, then calls placed once its size is known (after a second
// at most). On X11 the window opens on the screen under the pointer, is fitted there by hand, frame included,
// and keeps that size; on Wayland, where a client can neither place itself nor learn its screen's free area,
// it asks the compositor to maximize it and takes the size it is given. A window in full screen comes back as
// it would have started.
void showMaximized(QWidget* window, const std::function<void()>& placed = {});

// The whole monitor the window is on (the one under the pointer for a window not shown yet), without a frame
// and over the panels; its size then follows the monitor's. showMaximized brings the window back.
void showFullScreen(QWidget* window);

}  // namespace FixedWindow
