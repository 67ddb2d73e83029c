/*
 * Turns the player's arguments into ShowOptions. CommandLine::handle deals first with --help,
 * --version and whatever the program description does not take. read then applies the two options,
 * resolves each operand to a drive path and chooses between a show of folders and photos or one or
 * two list files. Every refusal returns the status CommandLine::refuse gives before options is
 * written, so the caller's options change only when nothing was refused.
 */
#include "quorvel/playercommandline.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/wildcard.h"
#include "platform/app/commandline.h"
#include "platform/files/namedpath.h"
#include "platform/pictures/pictureformat.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/playerkeys.h"

namespace PlayerCommandLine {

namespace {

// As many as a file manager passes for a selection of photos and folders.
constexpr int kMostOperands = 100000;

// The option table feeds both the parser and --help; SECONDS may be left off, and the show then
// keeps ShowOptions' default delay.
constexpr CommandLine::Option kOptions[] = {
    {"--auto", "SECONDS", "step by itself: at each sound's end, or after SECONDS"},
    {"--fullscreen", "", "fill the whole screen, without a frame"},
};

// Both statics are built on the first call and shared by every later one.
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
        "Given FOLDERs, it plays the pictures under them with the sounds under them\n"
        "(or those of c:\\sounds.txt when they hold none), writing no list; given a\n"
        "PHOTO, the pictures beside it, that one first. Given list files, it plays\n"
        "them; without SOUNDS.txt, the sounds of c:\\sounds.txt.\n"
        "With --auto it steps by itself after each sound, or after the wait (5\n"
        "seconds unless SECONDS is given) when a step has no sound that ends.",
        kOptions,
        "[FOLDER | PHOTO]... | PICTURES.txt [SOUNDS.txt]",
        kMostOperands,
        keys};
    return player;
}

// Seconds as a decimal number ("5", "2.5") within the delays the keys can reach.
std::optional<int> delayMs(const std::string& text) {
    // Worked example: "2.5" parses to 2.5 seconds, 2500 ms, and is returned when it lies within
    // AutoShow's bounds; "5s" is refused because parsing stops before the "s".
    double seconds = 0;
    // std::from_chars takes no leading spaces or plus sign, so those fail here too; it does read
    // "inf" and "nan", which the isfinite test then refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        return std::nullopt;
    const double ms = seconds * 1000;
    if (ms < AutoShow::kShortestDelayMs || ms > AutoShow::kLongestDelayMs) return std::nullopt;
    // The range test comes before the rounding, so the double always fits the int it is rounded
    // into.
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
    // A status here means --help, --version or a malformed line was already answered on out or
    // err.
    if (const auto status = CommandLine::handle(argc, argv, player, out, err, &parsed)) return status;
    ShowOptions asked;
    // Options apply in the order given, so with a repeated --auto the last delay wins, and a bare
    // --auto after one with SECONDS keeps that delay.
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
    // isPhoto tests only the name after the last backslash: "c:\\Pictures\\sun.jpg" is matched as
    // "sun.jpg".
    const Wildcard picture(PictureFormat::searchPatterns().join(u';'));
    const auto isPhoto = [&picture](const NamedPath::Resolved& r) {
        return r.kind == NamedPath::Kind::File &&
               picture.matches(QStringView(r.drivePath).mid(r.drivePath.lastIndexOf(u'\\') + 1));
    };
    std::vector<NamedPath::Resolved> named;
    for (const std::string& operand : parsed.operands) {
        const auto resolved = NamedPath::resolve(operand);
        // The first operand that does not resolve ends the reading, named in quotes.
        if (!resolved) {
            return CommandLine::refuse(
                player, err, quotedOperand(operand) + " is not there, or no drive letter reaches it");
        }
        named.push_back(*resolved);
    }
    // One folder or picture anywhere among the operands makes the whole line a show, and every
    // other operand must then be one too.
    const bool show = std::any_of(named.begin(), named.end(), [&](const NamedPath::Resolved& r) {
        return r.kind == NamedPath::Kind::Folder || isPhoto(r);
    });
    for (std::size_t i = 0; i < named.size(); ++i) {
        const NamedPath::Resolved& r = named[i];
        // This check precedes the Other check, so in a show an unknown operand gets this message;
        // outside a show, files that are not pictures pass on as list files.
        if (show && r.kind != NamedPath::Kind::Folder && !isPhoto(r)) {
            return CommandLine::refuse(
                player, err,
                quotedOperand(parsed.operands[i]) +
                    " is neither a folder nor a picture, to be shown with those given");
        }
        if (r.kind == NamedPath::Kind::Other) {
            return CommandLine::refuse(
                player, err,
                quotedOperand(parsed.operands[i]) + " is neither a folder, a picture nor a list file");
        }
    }
    if (show) {
        asked.source.kind = PlaySource::Kind::Folders;
        for (const NamedPath::Resolved& r : named) {
            QStringList& into =
                r.kind == NamedPath::Kind::Folder ? asked.source.folders : asked.source.photos;
            // Repeats are dropped case-insensitively and first order is kept, so the first photo
            // given stays the one shown first.
            if (!into.contains(r.drivePath, Qt::CaseInsensitive)) into << r.drivePath;
        }
    } else if (named.size() > 2) {
        return CommandLine::refuse(
            player, err,
            "at most two list files are played, pictures then sounds, not " + std::to_string(named.size()));
    } else if (!named.empty()) {
        // With no operands the source stays DriveLists; with one list the sounds path stays empty,
        // meaning those of c:\sounds.txt.
        asked.source = {PlaySource::Kind::Lists,
                        {},
                        {},
                        named[0].drivePath,
                        named.size() > 1 ? named[1].drivePath : QString()};
    }
    *options = asked;
    return std::nullopt;
}

}  // namespace PlayerCommandLine
