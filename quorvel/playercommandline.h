#pragma once

#include <iostream>
#include <optional>

#include "quorvel/showoptions.h"

// The player's command line: what to play (a folder, or list files) and how (automatic steps, full screen),
// its --help with every key of the window, and --version.
namespace PlayerCommandLine {

// Returns nothing when the player should start, with options filled in; otherwise the exit status (0 after
// --help or --version, 2 for an argument it does not take, told on err).
std::optional<int> read(int argc, const char* const* argv, ShowOptions* options,
                        std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace PlayerCommandLine
