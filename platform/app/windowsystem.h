#pragma once

#include <QApplication>
#include <memory>
#include <string_view>

// The programs' connection to the window system.
namespace WindowSystem {

// Makes the program's QApplication. When no display can be opened (none set, or the one set does not answer),
// says so on stderr in one plain line naming the display tried ("quorvel: cannot open the display ':1'") and
// ends the process with status 1, without returning: Qt would abort with a core dump and advice to reinstall.
// argc and argv are kept by the application and must outlive it.
std::unique_ptr<QApplication> open(int& argc, char** argv, std::string_view command);

// The id of the program's desktop entry ("io.github.corvanta.quorvel" for "quorvel"), which open() makes its
// Wayland app id: docks match a window to its entry and icon by it.
QString desktopEntry(std::string_view command);

// What the line says was tried, from the command line's -platform and -display, QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY: "the display ':1'", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" ...
std::string whatWasTried(int argc, const char* const* argv);

}  // namespace WindowSystem
