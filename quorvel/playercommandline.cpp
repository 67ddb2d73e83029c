#include "quorvel/playercommandline.h"

#include <charconv>
#include <cmath>

#include "platform/app/commandline.h"
#include "platform/files/namedpath.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/playerkeys.h"

namespace PlayerCommandLine {

namespace {

constexpr CommandLine::Option kOptions[] = {
    {"--auto", "SECONDS", "step by itself: at each sound's end, or after SECONDS"},
    {"--fullscreen", "", "fill the whole screen, without a frame"},
};

const CommandLine::Program& program() {
    static const std::string keys = PlayerKeys::helpText();
    static const CommandLine::Program player{
        "quorvel",
        "Shows pictures in random order, each with a sound.",
        frmQuorvel::kMajor,
        frmQuorvel::kMinor,
        frmQuorvel::kRevision,
        "It reads c:\\pictures.txt and c:\\sounds.txt, one entry such as\n"
        "sun.jpg@c:\\Pictures a line; when either is missing it offers to search\n"
        "drive c: and writes both. Closing plays c:\\goodbye.wav when there is one.\n"
        "Given a FOLDER, it plays the pictures under it with the sounds under it (or\n"
        "those of c:\\sounds.txt when it holds none), writing no list. Given list\n"
        "files, it plays them; without SOUNDS.txt, the sounds of c:\\sounds.txt.\n"
        "With --auto it steps by itself after each sound, or after the wait (5\n"
        "seconds unless SECONDS is given) when a step has no sound that ends.",
        kOptions,
        "[FOLDER | PICTURES.txt [SOUNDS.txt]]",
        2,
        keys};
    return player;
}

// Seconds as a decimal number ("5", "2.5") within the delays the keys can reach.
std::optional<int> delayMs(const std::string& text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        return std::nullopt;
    const double ms = seconds * 1000;
    if (ms < ShowOptions::kShortestDelayMs || ms > ShowOptions::kLongestDelayMs) return std::nullopt;
    return int(std::lround(ms));
}

// An operand as the messages show it, in quotes. Built by appending: GCC 12 takes "'" + text for an
// overflow when optimizing harder than the default build does.
std::string quotedOperand(const std::string& operand) {
    std::string quoted = "'";
    quoted += CommandLine::printable(operand);
    quoted += '\'';
    return quoted;
}

}  // namespace

std::optional<int> read(int argc, const char* const* argv, ShowOptions* options, std::ostream& out,
                        std::ostream& err) {
    const CommandLine::Program& player = program();
    CommandLine::Parsed parsed;
    if (const auto status = CommandLine::handle(argc, argv, player, out, err, &parsed)) return status;
    ShowOptions asked;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--fullscreen") asked.fullScreen = true;
        if (name == "--auto") {
            asked.autoSteps = true;
            if (!value) continue;
            const auto ms = delayMs(*value);
            if (!ms) {
                return CommandLine::refuse(player, err,
                                           "--auto takes a number of seconds from 1 to 3600, not '" +
                                               CommandLine::printable(*value) + "'");
            }
            asked.autoDelayMs = *ms;
        }
    }
    std::vector<NamedPath::Resolved> named;
    for (const std::string& operand : parsed.operands) {
        const auto resolved = NamedPath::resolve(operand);
        if (!resolved) {
            return CommandLine::refuse(
                player, err, quotedOperand(operand) + " is not there, or no drive letter reaches it");
        }
        named.push_back(*resolved);
    }
    const auto isFile = [](const NamedPath::Resolved& r) { return r.kind == NamedPath::Kind::File; };
    if (named.size() == 1 && named[0].kind == NamedPath::Kind::Folder) {
        asked.source = {PlaySource::Kind::Folder, named[0].drivePath, {}, {}};
    } else if (!named.empty()) {
        for (std::size_t i = 0; i < named.size(); ++i) {
            if (!isFile(named[i])) {
                return CommandLine::refuse(
                    player, err,
                    quotedOperand(parsed.operands[i]) +
                        (named.size() == 1 ? " is neither a folder nor a list file" : " is not a list file"));
            }
        }
        asked.source = {PlaySource::Kind::Lists,
                        {},
                        named[0].drivePath,
                        named.size() > 1 ? named[1].drivePath : QString()};
    }
    *options = asked;
    return std::nullopt;
}

}  // namespace PlayerCommandLine
