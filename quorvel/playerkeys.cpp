/*
 * Holds the player's key table and lays it out for --help: all hands out the table as a span, and
 * helpText writes each row as its key names padded to a column, then where the key works when that
 * is not anywhere, then what it does.
 */
#include "quorvel/playerkeys.h"

namespace PlayerKeys {

namespace {

// Rows appear in --help in this order.
const Key kKeys[] = {
    {Action::Next,
     {Qt::Key_Right, Qt::Key_PageDown, {}},
     "Right arrow, Page Down",
     "\"Play Next   >>>\"",
     true},
    {Action::Last, {Qt::Key_Left, Qt::Key_PageUp, {}}, "Left arrow, Page Up", "\"Last Sound  <<<\"", true},
    {Action::Loop, {Qt::Key_L, {}, {}}, "L", "the loop button (\"Loop Sound\" / \"Stop Loop\")", true},
    {Action::AutoSteps, {Qt::Key_A, {}, {}}, "A", "starts or pauses automatic steps", false},
    {Action::LongerWait,
     {Qt::Key_Plus, Qt::Key_Equal, {}},
     "+",
     "waits a second longer between automatic steps",
     true},
    {Action::ShorterWait, {Qt::Key_Minus, {}, {}}, "-", "waits a second less (one at least)", true},
    {Action::FullScreen, {Qt::Key_F11, {}, {}}, "F11", "full screen, and back to the window", false},
    {Action::LeaveOrClose,
     {Qt::Key_Escape, {}, {}},
     "Esc",
     "leaves full screen; in the window, closes it as its close box does",
     false},
    {Action::Close,
     {Qt::CTRL | Qt::Key_Q, {}, {}},
     "Ctrl+Q",
     "closes the window as its close box does",
     false},
    // Not a window shortcut: Space and Enter stay a focused button's.
    {Action::Repeat, {}, "Space, Enter", "repeats the step", false, "stage, picture"},
};

}  // namespace

std::span<const Key> all() { return kKeys; }

std::string helpText() {
    std::string text = "Keys in the window:";
    for (const Key& key : kKeys) {
        std::string line = "  " + std::string(key.keys);
        // Names are padded to 26 columns with at least two spaces after them: "  Right arrow, Page
        // Down" is 24 characters and pads to 26.
        line.resize(std::max<std::size_t>(line.size() + 2, 26), ' ');
        // Repeat's row thus reads "on the stage, picture: repeats the step".
        text += '\n' + line +
                (std::string_view(key.where) == "anywhere" ? "" : "on the " + std::string(key.where) + ": ") +
                key.does;
    }
    return text;
}

}  // namespace PlayerKeys
