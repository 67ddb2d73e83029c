#pragma once

#include <QString>
#include <functional>

#include "guards.h"

class SaveDialog;

// Stand-ins for what would wait for a person, end the process or need a sound device, for tests and
// benchmarks that drive the windows. Each is chosen at link time: the program's own is in a file of its own
// (messagebox.cpp, savepicker.cpp, endprocess.cpp, sound.cpp, memoryroom.cpp), and an executable that uses
// one of these setters links the stand-in in its place. What each does is set by the guard's function, until
// the guard goes; with none set, each does what a person pressing Esc, or a machine without sound, would get.
namespace StandIn {

// Message boxes: the function gets the text and buttons and returns the answer.
[[nodiscard]] Restore answerMessages(std::function<int(const QString& text, int buttons)> answer);
// The system's save dialog: the function returns the Linux path a person picked, or "" for a cancel; the
// mapping to a drive path and the overwrite question run as for a person.
[[nodiscard]] Restore pickSavePaths(std::function<QString(const SaveDialog& dialog)> pick);
// The process's end: the function is called, and the program goes on.
[[nodiscard]] Restore countEnds(std::function<void()> ended);
// Sounds: the function gets each play's drive path and flags and answers whether the sound started.
[[nodiscard]] Restore hearPlays(std::function<bool(const QString& drivePath, int flags)> play);
// The memory the process may still take, in bytes (by default, no end to it).
[[nodiscard]] Restore limitMemory(qint64 bytes);

}  // namespace StandIn
