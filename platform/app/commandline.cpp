#include "platform/app/commandline.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace CommandLine {
namespace {

// Options QApplication reads itself (in the single-dash form; Qt also takes them with two). They must get
// through: the session manager restarts a program with -session, and users expect -style or -platform to work
// on any Qt program.
constexpr std::string_view kQtOptionsWithValue[] = {"-platform",
                                                    "-platformpluginpath",
                                                    "-platformtheme",
                                                    "-plugin",
                                                    "-qwindowgeometry",
                                                    "-qwindowtitle",
                                                    "-qwindowicon",
                                                    "-session",
                                                    "-display",
                                                    "-geometry",
                                                    "-title",
                                                    "-icon",
                                                    "-name",
                                                    "-visual",
                                                    "-style",
                                                    "-stylesheet",
                                                    "-qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount", "-nograb",
                                         "-dograb",  "-sync",        "-testability"};
// Those Qt also accepts as -name=value.
constexpr std::string_view kQtJoinedOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

}  // namespace

std::string printable(std::string_view arg) {
    constexpr std::size_t kLongest = 200;
    std::string shown = escapedUtf8(arg.substr(0, kLongest));
    if (arg.size() > kLongest) shown += "...";
    return shown;
}

int refuse(const Program& program, std::ostream& err, const std::string& what) {
    err << program.command << ": " << what << "\nTry '" << program.command
        << " --help' for more information.\n";
    err.flush();
    return 2;
}

namespace {

// A closed or full standard output must not pass for a successful answer.
int answer(const Program& program, std::ostream& out, std::ostream& err, const std::string& text) {
    out << text;
    out.flush();
    if (out) return 0;
    err << program.command << ": could not write to standard output\n";
    err.flush();
    return 1;
}

// A terminal's width: --help's lines fit it.
constexpr std::size_t kWidth = 80;

// One line of a key table wrapped at its words, each further line starting under the first one's text: the
// column after the keys' names and the gap of two spaces or more that follows them (a line without such a
// gap early on wraps under its own indent). A word longer than the room left is cut.
void wrapLine(std::string_view line, std::string& text) {
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t gap = line.find("  ", indent);
    std::size_t column = gap == std::string_view::npos ? indent : line.find_first_not_of(' ', gap);
    if (column == std::string_view::npos || column > kWidth / 2) column = std::min(indent, kWidth / 2);
    text += line.substr(0, column);
    std::string_view rest = line.substr(column);
    while (rest.size() > kWidth - column) {
        std::size_t cut = rest.rfind(' ', kWidth - column);
        if (cut == std::string_view::npos || cut == 0) cut = kWidth - column;
        std::string_view piece = rest.substr(0, cut);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        text += piece;
        rest.remove_prefix(cut);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (rest.empty()) return;
        text += '\n';
        text.append(column, ' ');
    }
    text += rest;
}

// The programs' key tables line by line, wrapped to the terminal's width.
std::string wrapped(std::string_view lines) {
    std::string text;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        wrapLine(lines.substr(start, end - start), text);
        if (end == lines.size()) return text;
        text += '\n';
        start = end + 1;
    }
}

std::string helpText(const Program& program) {
    std::string text;
    text += "Usage: ";
    text += program.command;
    text += " [OPTION]";
    if (!program.operands.empty()) {
        text += "... ";
        text += program.operands;
    }
    text += '\n';
    text += program.summary;
    if (program.maxOperands == 0)
        text += "\nIt takes no file names or other arguments: everything is done in its window.";
    text += "\n\n";
    if (!program.files.empty()) {
        text += program.files;
        text += "\n\n";
    }
    // The files are named as the programs name them, so the letters need saying where they lead.
    text +=
        "Paths are written with drive letters: c: is your home folder ($HOME), or\n"
        "$DRIVE_C when set; z: is / (or $DRIVE_Z); d: to y: are $DRIVE_D ... $DRIVE_Y.\n\n";
    // One column for every option's text.
    std::vector<std::pair<std::string, std::string_view>> lines;
    for (const Option& option : program.options) {
        std::string name = "      " + std::string(option.name);
        if (!option.value.empty()) name += "[=" + std::string(option.value) + "]";
        lines.emplace_back(std::move(name), option.help);
    }
    lines.emplace_back("  -h, --help", "show this help and exit");
    lines.emplace_back("  -v, --version", "show the version and exit");
    std::size_t column = 0;
    for (const auto& line : lines) column = std::max(column, line.first.size() + 2);
    for (auto& [name, help] : lines) {
        name.resize(column, ' ');
        text += name + std::string(help) + '\n';
    }
    text += '\n';
    if (!program.keys.empty()) {
        text += wrapped(program.keys);
        text += "\n\n";
    }
    text += "Qt's standard options, such as -style NAME or -platform NAME, are also accepted.\n";
    text += "More in the manual page: man ";
    text += program.command;
    text += '\n';
    return text;
}

std::string versionText(const Program& program) {
    return std::string(program.command) + ' ' + std::to_string(program.major) + '.' +
           std::to_string(program.minor) + '.' + std::to_string(program.revision) + '\n';
}

}  // namespace

std::optional<int> handle(int argc, const char* const* argv, const Program& program, std::ostream& out,
                          std::ostream& err, Parsed* parsed) {
    Parsed found;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        const std::string_view arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h"))
            return answer(program, out, err, helpText(program));
        if (!optionsEnded && (arg == "--version" || arg == "-v"))
            return answer(program, out, err, versionText(program));
        if (!optionsEnded && arg == "--" && program.maxOperands > 0) {
            optionsEnded = true;
            continue;
        }

        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            const std::string_view name = arg.substr(0, arg.find('='));
            const auto own = std::ranges::find(program.options, name, &Option::name);
            if (own != program.options.end()) {
                if (name.size() == arg.size()) {
                    found.options.emplace_back(std::string(name), std::nullopt);
                    continue;
                }
                if (own->value.empty())
                    return refuse(program, err, "option '" + std::string(name) + "' takes no value");
                found.options.emplace_back(std::string(name), std::string(arg.substr(name.size() + 1)));
                continue;
            }
            // Qt reads --name as -name.
            const std::string_view qtArg = arg.starts_with("--") ? arg.substr(1) : arg;
            if (std::ranges::find(kQtFlags, qtArg) != std::end(kQtFlags)) continue;
            if (std::ranges::any_of(kQtJoinedOptions,
                                    [&](std::string_view prefix) { return qtArg.starts_with(prefix); }))
                continue;
            if (std::ranges::find(kQtOptionsWithValue, qtArg) != std::end(kQtOptionsWithValue)) {
                if (i + 1 >= argc || !argv[i + 1])
                    return refuse(program, err, "option '" + printable(arg) + "' needs a value");
                ++i;
                continue;
            }
            return refuse(program, err, "unknown option '" + printable(arg) + "'");
        }
        if (int(found.operands.size()) >= program.maxOperands)
            return refuse(program, err, "unexpected argument '" + printable(arg) + "'");
        found.operands.emplace_back(arg);
    }
    if (parsed) *parsed = std::move(found);
    return std::nullopt;
}

}  // namespace CommandLine
