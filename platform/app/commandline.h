#pragma once

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The programs' command lines: --help and --version, answered before any window or sound device exists, so
// they work on a machine without a display, and whatever options and operands a program takes of its own.
namespace CommandLine {

// An option of the program's own: "--name", or "--name[=VALUE]" when value names an optional value.
struct Option {
    std::string_view name;   // "--auto"
    std::string_view value;  // "SECONDS"; empty: the option takes none
    std::string_view help;   // one line for --help
};

struct Program {
    std::string_view command;  // "corvanta": the name the user types, used in every message
    std::string_view summary;  // one line saying what the program does
    int major = 0, minor = 0, revision = 0;
    std::string_view files;  // lines for --help saying which files the program reads and writes
    std::span<const Option> options = {};
    std::string_view operands = {};  // the operands' usage ("[FOLDER]"); empty: the program takes none
    int maxOperands = 0;
    std::string_view keys = {};  // lines for --help listing the window's keys
};

// What a command line asked for beyond Qt's options: the program's options in order, each with its value
// when one was given, and the operands.
struct Parsed {
    std::vector<std::pair<std::string, std::optional<std::string>>> options;
    std::vector<std::string> operands;
};

// Reads the command line. Returns nothing when the program should go on and start its window (parsed, when
// given, then holds what was asked); otherwise the exit status: 0 after --help or --version, 1 when that
// answer could not be written, 2 for any argument the program does not take. Qt's own options (-style,
// -platform, -session ...) are let through for QApplication. "--" ends the options of a program that takes
// operands.
std::optional<int> handle(int argc, const char* const* argv, const Program& program,
                          std::ostream& out = std::cout, std::ostream& err = std::cerr,
                          Parsed* parsed = nullptr);

// For a program's own checks of what was asked: the message and status of handle's refusals.
int refuse(const Program& program, std::ostream& err, const std::string& what);
// An argument as it may safely be echoed to a terminal: control characters and bytes that are not UTF-8 as
// \xNN, no screenful of text.
std::string printable(std::string_view arg);

}  // namespace CommandLine
