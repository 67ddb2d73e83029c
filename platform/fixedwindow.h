#pragma once

#include <Qt>

class QWidget;

// A main window with a fixed single border: a close box but no minimize or maximize box, opened maximized,
// and not resizable by the user once it has its maximized size.
namespace FixedWindow {

Qt::WindowFlags flags();

// Shows the window maximized and keeps the size it gets. Without a window manager a maximize request does
// nothing, so the screen's available area stands in for it.
void showMaximized(QWidget* window);

}  // namespace FixedWindow
