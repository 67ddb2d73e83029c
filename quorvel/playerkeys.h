#pragma once

#include <QKeySequence>
#include <span>
#include <string>

// Every key of the player's window, said once: the window's shortcuts, --help, and the tests that hold the
// README and the manual page to it are all made from this table.
namespace PlayerKeys {

enum class Action {
    Next,
    Last,
    Loop,
    AutoSteps,
    LongerWait,
    ShorterWait,
    FullScreen,
    LeaveOrClose,
    Close,
    Repeat
};

struct Key {
    Action action;
    QKeySequence sequences[3];  // unused ones are empty
    const char* keys;           // as a user reads them: "Right arrow, Page Down"
    const char* does;
    bool repeats;  // held down, it acts again at the keyboard's rate
    // Where it works: "anywhere" (a window shortcut, made from sequences), or the controls that take it when
    // they have the focus (no sequences: the control handles the key itself).
    const char* where = "anywhere";
};

std::span<const Key> all();

// The table for --help, under a heading, in lines of at most 80 columns.
std::string helpText();

}  // namespace PlayerKeys
