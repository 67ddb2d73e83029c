#pragma once

#include <iostream>
#include <optional>
#include <string_view>

// The programs take no arguments of their own, only --help and --version, and both are answered before any
// window or sound device exists, so they work on a machine without a display.
namespace CommandLine {

struct Program {
    std::string_view command;  // "corvanta": the name the user types, used in every message
    std::string_view summary;  // one line saying what the program does
    int major = 0, minor = 0, revision = 0;
    std::string_view files;  // lines for --help saying which files the program reads and writes
};

// Reads the command line. Returns nothing when the program should go on and start its window; otherwise the
// exit status: 0 after --help or --version, 1 when that answer could not be written, 2 for any argument the
// program does not take. Qt's own options (-style, -platform, -session ...) are let through for QApplication.
std::optional<int> handle(int argc, const char* const* argv, const Program& program,
                          std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace CommandLine
