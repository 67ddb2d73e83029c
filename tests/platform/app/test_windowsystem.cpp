/*
 * Runs each of the two programs as a child process with no display in its environment, and checks
 * that it exits with status 1 and prints one line saying which display it tried, while --help and
 * --version still work. runWithoutDisplay builds the child's environment from this process's own,
 * sends the child's output to files in a sandbox and reads them back once the child is done.
 * WindowSystem::whatWasTried is also called directly, with each case's variables set or unset in
 * this process by EnvGuard. Last, the packaging's desktop entries are checked against the names
 * the programs run under.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/windowsystem.h"
#include "testutils.h"

extern char** environ;

namespace {

// An entry is dropped only when it starts with one of these names followed by "=", so a variable
// such as DISPLAY_SCALE=2 is kept; a case can still put a display back through its own variables.
const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

struct Outcome {
    // Raw status from statusOfChild, read with WIFEXITED and WEXITSTATUS; the -1 stays only if it
    // is never set.
    int status = -1;  // the wait status
    std::string out, err;
};

// Runs a program with no display in its environment (and the given variables added), its output kept.
Outcome runWithoutDisplay(const char* program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
    // The sandbox holds the child's out and err files and lives until both are read back below.
    SandBox box;
    const QByteArray outPath = QFile::encodeName(box.file("out")),
                     errPath = QFile::encodeName(box.file("err"));
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool display = std::ranges::any_of(
            kDisplayVariables, [&](const char* name) { return entry.starts_with(std::string(name) + '='); });
        if (!display) environment.push_back(entry);
    }
    // The filtered list holds no display names, so a case's DISPLAY=:4242 is the only DISPLAY the
    // child sees.
    environment.insert(environment.end(), env.begin(), env.end());
    Outcome outcome;
    // The lambda opens both files, points stdout and stderr at them and replaces itself with the
    // program; its return values are reached only when that fails: 126 for the files, 127 for
    // execve.
    outcome.status = statusOfChild([&] {
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) return 126;
        // argv[0] is the program's path; the pointers come from args and environment, which
        // outlive the execve call.
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        execve(program, argv.data(), envp.data());
        return 127;
    });
    // Read only after statusOfChild has returned, once the child has finished writing.
    outcome.out = readFile(box.file("out")).toStdString();
    outcome.err = readFile(box.file("err")).toStdString();
    return outcome;
}

// Each row pairs a program's built path with the name it must print at the start of its messages.
const char* const kPrograms[][2] = {{QUORVEL_PATH, "quorvel"}, {CORVANTA_PATH, "corvanta"}};

}  // namespace

// Qt alone aborts (a core dump and advice to reinstall); the programs say which display they could not open.
TEST(NoDisplay, ProgramsSayTheyCannotOpenTheDisplay) {
    const struct {
        std::vector<std::string> env;
        std::vector<std::string> args;
        std::string says;  // after "<program>: cannot open "
    } cases[] = {
        {{}, {}, "the display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY="}, {}, "the display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=:4242"}, {}, "the X display ':4242'"},
        {{}, {"-display", ":4243"}, "the X display ':4243'"},
        {{"QT_QPA_PLATFORM=xcb"}, {}, "the X display: DISPLAY is not set"},
        {{"QT_QPA_PLATFORM=nosuchplatform"},
         {},
         "the display through Qt's platform 'nosuchplatform' (from QT_QPA_PLATFORM)"},
    };
    for (const auto& [path, name] : kPrograms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + (c.env.empty() ? "" : " " + c.env[0]));
            const Outcome got = runWithoutDisplay(path, c.args, c.env);
            // A program killed by a signal, such as Qt's abort, fails here with its stderr shown
            // before the exit code is looked at.
            ASSERT_TRUE(WIFEXITED(got.status)) << "status " << got.status << ": " << got.err;
            EXPECT_EQ(WEXITSTATUS(got.status), 1) << got.err;
            // The whole of stderr must be this one line, so any further warning printed there also
            // fails the case.
            EXPECT_EQ(got.err, std::string(name) + ": cannot open " + c.says + "\n");
            EXPECT_EQ(got.out, "");
        }
    }
}

TEST(NoDisplay, HelpAndVersionNeedNoDisplay) {
    for (const auto& [path, name] : kPrograms) {
        SCOPED_TRACE(name);
        Outcome got = runWithoutDisplay(path, {"--version"});
        // Comparing the raw wait status with 0 needs both a normal exit and an exit code of 0.
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_TRUE(got.out.starts_with(std::string(name) + " ")) << got.out;
        got = runWithoutDisplay(path, {"--help"});
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_TRUE(got.out.starts_with("Usage: " + std::string(name))) << got.out;
    }
}

TEST(NoDisplay, SaysWhatWasTried) {
    const struct {
        std::vector<std::string> env;  // NAME=value, or NAME alone: unset
        std::vector<const char*> argv;
        std::string tried;
    } cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
         {},
         "the display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM"}, {}, "the X display ':0'"},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM"}, {"--display", "host:3"}, "the X display 'host:3'"},
        {{"DISPLAY", "WAYLAND_DISPLAY=wl-1", "QT_QPA_PLATFORM"}, {}, "the Wayland display 'wl-1'"},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}, {}, "the Wayland display 'wayland-0'"},
        {{"DISPLAY", "QT_QPA_PLATFORM=xcb:nomitshm"}, {}, "the X display: DISPLAY is not set"},
        {{"QT_QPA_PLATFORM=xcb"},
         {"-platform", "vnc"},
         "the display through Qt's platform 'vnc' (from -platform)"},
        {{"DISPLAY=\x1b[2J", "QT_QPA_PLATFORM"}, {}, "the X display '?[2J'"},  // no terminal codes echoed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tried);
        // A deque keeps earlier strings in place as it grows, so the name pointers held by earlier
        // guards stay valid; a vector could move them.
        std::deque<std::string> names;  // EnvGuard keeps the name's pointer
        std::deque<EnvGuard> guards;
        for (const auto& entry : c.env) {
            // With no "=", eq is npos: the name is the whole entry and the guard gets nullopt,
            // unsetting it.
            const auto eq = entry.find('=');
            names.push_back(entry.substr(0, eq));
            guards.emplace_back(
                names.back().c_str(),
                eq == std::string::npos
                    ? std::nullopt
                    : std::optional<QByteArray>(QByteArray::fromStdString(entry.substr(eq + 1))));
        }
        // argv[0] stands for the program's name and is followed by the case's arguments; argc is
        // argv's size.
        std::vector<const char*> argv{"quorvel"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        EXPECT_EQ(WindowSystem::whatWasTried(int(argv.size()), argv.data()), c.tried);
    }
}

// Docks match a Wayland window to its menu entry and icon by the app id, which is the entry's id, and an X11
// window by its WM_CLASS, which Qt takes from the command's name and the entry's StartupWMClass must name.
TEST(DesktopEntry, AppIdNamesTheProgramsEntry) {
    // The packaging folder is found three levels above this source file's own folder.
    const QDir packaging(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../../packaging")));
    for (const auto& [path, name] : kPrograms) {
        SCOPED_TRACE(name);
        const QString file =
            packaging.filePath(WindowSystem::desktopEntry(name) + QStringLiteral(".desktop"));
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        const QStringList entry = QString::fromUtf8(readFile(file)).split(u'\n');
        EXPECT_TRUE(entry.contains(QStringLiteral("StartupWMClass=") + QLatin1String(name)))
            << entry.join(u'\n').toStdString();
        // The Exec line must be the bare name or the name followed by a space, so a longer name
        // such as quorvel2 does not match.
        EXPECT_TRUE(std::ranges::any_of(entry, [&](const QString& line) {
            return line == QStringLiteral("Exec=") + QLatin1String(name) ||
                   line.startsWith(QStringLiteral("Exec=") + QLatin1String(name) + u' ');
        })) << entry.join(u'\n').toStdString();
    }
}
