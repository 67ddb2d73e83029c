/*
 * Tests CommandLine::handle, which reads the arguments before the application starts and ends in
 * one of four ways: it answers --help or --version with status 0, refuses with status 2 and a
 * message on the error stream, returns 1 when the answer cannot be written, or returns no status
 * so the program goes on. Every test hands it string streams, so what it writes is checked as
 * text. The tables cover the shared options, Qt's own options passing through with their values, a
 * program's own options and operands read into Parsed, refused arguments shown with escapes, and
 * help text wrapped to 80 columns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/commandline.h"

namespace {

// The three numbers show as "1.0.5" in the version line. The empty last field gives help no
// paragraph about files, which the later test on "\n\n\n" relies on.
const CommandLine::Program kProgram{"corvanta", "Makes lists of files.", 1, 0, 5, {}};

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

// Builds argv as the system does, with the program's path first, and returns whatever handle
// printed along with its status.
Outcome run(std::vector<std::string> args) {
    std::vector<const char*> argv{"/usr/bin/corvanta"};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);  // as the system passes it
    std::ostringstream out, err;
    // argc leaves out the closing null: for {"--help"}, argv holds three entries and argc is 2.
    const auto status =
        CommandLine::handle(static_cast<int>(argv.size()) - 1, argv.data(), kProgram, out, err);
    return {status, out.str(), err.str()};
}

struct Case {
    std::vector<std::string> args;
    // No status means handle let the program start; 0, 1 and 2 are the exits it chose.
    std::optional<int> status;
    std::string outHas;  // text the standard output must hold; empty: nothing may be written there
    std::string errHas;  // the same for the error output
};

}  // namespace

// Each row gives the arguments, the expected status and a piece of text that each stream must
// contain, or nothing at all when the piece is empty.
TEST(CommandLine, AnswersOrRefusesEachCommandLine) {
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--version"}, 0, "corvanta 1.0.5\n", ""},
        {{"-v"}, 0, "corvanta 1.0.5\n", ""},
        {{"--help"}, 0, "Usage: corvanta [OPTION]\nMakes lists of files.", ""},
        {{"-h"}, 0, "  -v, --version  show the version and exit\n", ""},
        // Answered at the first option that asks, as GNU programs do.
        {{"--version", "--bogus"}, 0, "corvanta 1.0.5\n", ""},
        {{"--bogus", "--version"}, 2, "", "corvanta: unknown option '--bogus'\nTry 'corvanta --help'"},
        {{"-x"}, 2, "", "unknown option '-x'"},
        {{"--"}, 2, "", "unknown option '--'"},
        {{"list.txt"}, 2, "", "corvanta: unexpected argument 'list.txt'"},
        {{"-"}, 2, "", "unexpected argument '-'"},
        {{""}, 2, "", "unexpected argument ''"},
        {{"--versions"}, 2, "", "unknown option '--versions'"},
        // Qt's own options reach QApplication, with their values.
        {{"-style", "fusion"}, std::nullopt, "", ""},
        {{"--platform", "offscreen", "-reverse"}, std::nullopt, "", ""},
        {{"-style=fusion", "--stylesheet=a.qss"}, std::nullopt, "", ""},
        {{"-session", "--version"}, std::nullopt, "", ""},  // the value of -session, not an option
        {{"-session", "1a2b", "--help"}, 0, "Usage: corvanta", ""},
        {{"-style"}, 2, "", "option '-style' needs a value"},
        {{"-platform=offscreen"}, 2, "", "unknown option '-platform=offscreen'"},  // Qt takes no such form
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep an empty argument visible in the trace as "[]".
        for (const auto& arg : c.args) shown += "[" + arg + "] ";
        SCOPED_TRACE(shown);
        const Outcome got = run(c.args);
        EXPECT_EQ(got.status, c.status);
        // A substring rather than the whole output, so a row names only what it checks; the "-h"
        // row looks at just the version line of help.
        if (c.outHas.empty())
            EXPECT_EQ(got.out, "");
        else
            EXPECT_NE(got.out.find(c.outHas), std::string::npos) << got.out;
        if (c.errHas.empty())
            EXPECT_EQ(got.err, "");
        else
            EXPECT_NE(got.err.find(c.errHas), std::string::npos) << got.err;
    }
}

// The sixth field of a Program is a paragraph about the files it reads, placed after the
// description with blank lines around it.
TEST(CommandLine, HelpSaysWhichFilesAndWhatTheDriveLettersAre) {
    const CommandLine::Program withFiles{"quorvel", "Shows pictures.", 1, 0, 6, "It reads c:\\pictures.txt."};
    std::ostringstream out, err;
    const char* argv[] = {"quorvel", "--help", nullptr};
    ASSERT_EQ(CommandLine::handle(2, argv, withFiles, out, err), 0);
    const std::string help = out.str();
    for (const char* part : {"Shows pictures.\n", "\nIt reads c:\\pictures.txt.\n\n",
                             "c: is your home folder ($HOME), or\n$DRIVE_C when set", "z: is / (or $DRIVE_Z)",
                             "$DRIVE_D ... $DRIVE_Y", "man quorvel\n"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from:\n" << help;
    // The lines fit a terminal of 80 columns.
    std::istringstream lines(help);
    // Checks every line of help, not only the parts listed above.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

    // Without files of its own, no empty paragraph stands in their place.
    const Outcome plain = run({"--help"});
    // Three newlines in a row would be an empty paragraph standing where the files paragraph would
    // go.
    EXPECT_EQ(plain.out.find("\n\n\n"), std::string::npos) << plain.out;
}

// Each refused argument must be named with its bad bytes as \xNN, so that control codes reach the
// terminal only as text.
TEST(CommandLine, RefusedArgumentIsShownSafely) {
    // Controls (C0, DEL, C1's CSI) and bytes of no UTF-8 character are shown as \xNN; UTF-8 stays as it is.
    const struct {
        std::string arg, shown;
    } cases[] = {
        {"--\x1b]0;owned\x07", "'--\\x1B]0;owned\\x07'"},
        {"--bad\xff\xfe\x7f", "'--bad\\xFF\\xFE\\x7F'"},
        {"--c1\xc2\x9b"
         "2J",
         "'--c1\\xC2\\x9B2J'"},
        {"--\xed\xa0\x80", "'--\\xED\\xA0\\x80'"},  // a surrogate is no character
        {"--Привет\xd0", "'--Привет\\xD0'"},        // cut off at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const Outcome refused = run({c.arg});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find(c.shown), std::string::npos) << refused.err;
    }
    Outcome got;

    // A 100,000-byte argument is shortened: the message stays under 400 bytes and ends the
    // argument with "..." before its closing quote.
    got = run({std::string(100000, 'x')});
    EXPECT_EQ(got.status, 2);
    EXPECT_LT(got.err.size(), 400u);
    EXPECT_NE(got.err.find("xxx...'"), std::string::npos);
}

TEST(CommandLine, UnwritableOutputIsAFailure) {
    const char* argv[] = {"corvanta", "--version", nullptr};
    std::ostringstream err;

    // A stream with no buffer has badbit set, so every write to it fails.
    std::ostream closed(nullptr);  // like a closed standard output
    EXPECT_EQ(CommandLine::handle(2, argv, kProgram, closed, err), 1);
    EXPECT_EQ(err.str(), "corvanta: could not write to standard output\n");

    // /dev/full opens, but every write to it fails for lack of space; without it the rest of the
    // test is skipped.
    std::ofstream full("/dev/full");
    if (!full.is_open()) GTEST_SKIP() << "no /dev/full here";
    // Emptied so that the second message is checked on its own.
    err.str("");
    EXPECT_EQ(CommandLine::handle(2, argv, kProgram, full, err), 1);
    EXPECT_NE(err.str().find("could not write"), std::string::npos);
}

TEST(CommandLine, EmptyArgumentVectorStartsTheProgram) {
    // execve() allows argc == 0; there is nothing to read then.
    const char* argv[] = {nullptr};
    std::ostringstream out, err;
    // No status: there are no options to answer, so the program starts as it would with none.
    EXPECT_EQ(CommandLine::handle(0, argv, kProgram, out, err), std::nullopt);
}

// A program's own options and operands: values only where an option takes one, operands up to the count it
// takes, "--" ending the options; each shows in --help.
TEST(CommandLine, AProgramsOwnOptionsAndOperands) {
    // An option with a value name takes an optional "=VALUE" ("--auto" alone parses with no
    // value); one with an empty value name refuses any value.
    const CommandLine::Option options[] = {{"--auto", "SECONDS", "steps by itself"},
                                           {"--fullscreen", "", "fills the screen"}};
    // After the files field come the options, the operand text shown in usage, how many operands
    // it takes (here 2, so a third is refused), and the key table appended to help.
    const CommandLine::Program player{
        "quorvel", "Shows pictures.", 1, 0, 6, {}, options, "[FOLDER]", 2, "Keys:\n  A  automatic steps"};
    using Options = std::vector<std::pair<std::string, std::optional<std::string>>>;
    const struct {
        std::vector<std::string> args;
        std::optional<int> status;
        Options options;
        std::vector<std::string> operands;
        std::string errHas;
    } cases[] = {
        {{}, std::nullopt, {}, {}, ""},
        {{"--auto", "--fullscreen"},
         std::nullopt,
         {{"--auto", std::nullopt}, {"--fullscreen", std::nullopt}},
         {},
         ""},
        {{"--auto=2.5", "Trip"}, std::nullopt, {{"--auto", "2.5"}}, {"Trip"}, ""},
        {{"a.txt", "b.txt"}, std::nullopt, {}, {"a.txt", "b.txt"}, ""},
        {{"--", "-x", "--help"}, std::nullopt, {}, {"-x", "--help"}, ""},
        {{"-style", "fusion", "Trip"}, std::nullopt, {}, {"Trip"}, ""},
        {{"a", "b", "c"}, 2, {}, {}, "quorvel: unexpected argument 'c'"},
        {{"--fullscreen=yes"}, 2, {}, {}, "option '--fullscreen' takes no value"},
        {{"--autos"}, 2, {}, {}, "unknown option '--autos'"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"quorvel"};
        for (const auto& arg : c.args) argv.push_back(arg.c_str());
        std::ostringstream out, err;
        CommandLine::Parsed parsed;
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        // This argv has no closing null, so argc is its whole size; handle fills parsed only for
        // the program's own options and operands, after leaving out Qt's.
        EXPECT_EQ(CommandLine::handle(int(argv.size()), argv.data(), player, out, err, &parsed), c.status);
        // A refused line is checked only by its message; parsed is not compared then.
        if (c.status) {
            EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
            continue;
        }
        EXPECT_EQ(parsed.options, c.options);
        EXPECT_EQ(parsed.operands, c.operands);
    }
    std::ostringstream out, err;
    const char* help[] = {"quorvel", "--help", nullptr};
    ASSERT_EQ(CommandLine::handle(2, help, player, out, err), 0);
    for (const char* part :
         {"Usage: quorvel [OPTION]... [FOLDER]\n", "      --auto[=SECONDS]  steps by itself\n",
          "      --fullscreen      fills the screen\n", "  -h, --help            show this help",
          "Keys:\n  A  automatic steps\n"})
        EXPECT_NE(out.str().find(part), std::string::npos) << part << " missing from:\n" << out.str();
    // A program that takes operands shows no line saying it takes no file names.
    EXPECT_EQ(out.str().find("takes no file names"), std::string::npos);
}

// The window's keys in --help fit a terminal of 80 columns: a longer line of the table is wrapped at its
// words, its further lines under the first one's text, so the key names stay a column of their own.
TEST(CommandLine, HelpWrapsTheKeyTableUnderItsTextColumn) {
    // After "  F3  " there are 74 columns of room, so y80 is cut at 74 with its last 6 on the next
    // line, and z74 fills the 80 columns exactly.
    const std::string y80(80, 'y'), z74(74, 'z');
    const struct {
        const char* what;
        std::string keys;
        std::string shown;
    } cases[] = {
        {"short lines as they are",
         "Keys in the window:\n  A    starts or pauses automatic steps\n  -    waits less",
         "Keys in the window:\n  A    starts or pauses automatic steps\n  -    waits less"},
        {"wrapped under the text",
         "  Esc                     leaves full screen; in the window, closes it as its close box does",
         "  Esc                     leaves full screen; in the window, closes it as its\n"
         "                          close box does"},
        {"80 columns whole",
         "  F1  abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh ijkl",
         "  F1  abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh abcd efgh ijkl"},
        {"a space at column 81 is past the room",
         "  F2  abcde abcde abcde abcde abcde abcde abcde abcde abcde abcde abcde fghijklmn op",
         "  F2  abcde abcde abcde abcde abcde abcde abcde abcde abcde abcde abcde\n      fghijklmn op"},
        {"a word longer than the room is cut", "  F3  " + y80,
         "  F3  " + y80.substr(0, 74) + "\n      yyyyyy"},
        {"a word filling the room", "  F4  " + z74, "  F4  " + z74},
        {"a line without a key column wraps under its indent",
         "Every key works whatever has the focus, unless a text box takes the letters it types first.",
         "Every key works whatever has the focus, unless a text box takes the letters it\ntypes first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the key table is given, so each case checks wrapping alone.
        const CommandLine::Program program{"quorvel", "Shows pictures.", 1, 0, 6, {}, {}, {}, 0, c.keys};
        std::ostringstream out, err;
        const char* argv[] = {"quorvel", "--help", nullptr};
        ASSERT_EQ(CommandLine::handle(2, argv, program, out, err), 0);
        const std::string help = out.str();
        // The table must come out whole as its own paragraph, with a blank line on each side.
        EXPECT_NE(help.find("\n\n" + c.shown + "\n\n"), std::string::npos) << help;
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}
