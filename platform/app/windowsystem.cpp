#include "platform/app/windowsystem.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/app/layoutkeys.h"

namespace WindowSystem {

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The state of one open(): the program's name for the line, what was tried, and Qt's own messages held back.
struct Opening {
    std::string command;
    std::string tried;
    std::vector<Held> held;
    QtMessageHandler previous = nullptr;
};

Opening* opening = nullptr;

// Qt tells of a display it cannot open in several lines of plugin jargon, then aborts through qFatal. While
// the application is made, its messages are held back: a fatal one becomes the program's own line and a
// plain exit; any other is passed on once the application exists.
void holdMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        opening->held.push_back({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    const std::string line = opening->command + ": cannot open " + opening->tried + '\n';
    std::fflush(stdout);
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

void passOn(const Held& message, QtMessageHandler to) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    if (to) {
        to(message.type, context, message.text);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(message.type, context, message.text)));
}

// The value of a Qt option given as "-name value" or "--name value"; the last one counts, as in Qt.
std::string optionValue(int argc, const char* const* argv, std::string_view name) {
    std::string value;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!argv[i]) continue;
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name && argv[i + 1]) {
            value = argv[++i];
        }
    }
    return value;
}

std::string quoted(const std::string& text) {
    std::string shown = "'";
    for (const char c : text.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    return shown + "'";
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Fontconfig reads its configuration and font caches when the first text is laid out, tens of milliseconds
// on the window thread before the first paint. Qt links it already, so it is there to be started on a thread
// of its own while Qt connects to the display. Both may ask; fontconfig makes its setup once either way.
std::thread warmUpFonts() {
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return {};
    try {
        return std::thread([init] { init(); });
    } catch (const std::system_error&) {
        return {};  // no thread to be had: Qt sets fontconfig up itself, as it would anyway
    }
}

}  // namespace

std::string whatWasTried(int argc, const char* const* argv) {
    std::string platform = optionValue(argc, argv, "platform");
    std::string from = "-platform";
    if (platform.empty()) {
        platform = env("QT_QPA_PLATFORM");
        from = "QT_QPA_PLATFORM";
    }
    // "xcb:option=value" and "wayland;xcb" name the plugin first.
    const std::string plugin = platform.substr(0, platform.find_first_of(":;"));
    const std::string x =
        optionValue(argc, argv, "display").empty() ? env("DISPLAY") : optionValue(argc, argv, "display");
    const std::string wayland = env("WAYLAND_DISPLAY");
    if (plugin == "xcb" || (plugin.empty() && !x.empty())) {
        return x.empty() ? "the X display: DISPLAY is not set" : "the X display " + quoted(x);
    }
    if (plugin.starts_with("wayland")) {
        return "the Wayland display " + quoted(wayland.empty() ? "wayland-0" : wayland);
    }
    if (plugin.empty()) {
        return wayland.empty() ? "the display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                               : "the Wayland display " + quoted(wayland);
    }
    return "the display through Qt's platform " + quoted(platform) + " (from " + from + ")";
}

QString desktopEntry(std::string_view command) {
    return QStringLiteral("io.github.corvanta.") +
           QString::fromUtf8(command.data(), qsizetype(command.size()));
}

std::unique_ptr<QApplication> open(int& argc, char** argv, std::string_view command) {
    Opening state{std::string(command), whatWasTried(argc, argv), {}, nullptr};
    opening = &state;
    state.previous = qInstallMessageHandler(holdMessages);
    std::thread fonts = warmUpFonts();
    auto app = std::make_unique<QApplication>(argc, argv);
    // Wayland's app id; X11's WM_CLASS stays the command's name, as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(desktopEntry(command));
    if (fonts.joinable()) fonts.join();
    qInstallMessageHandler(state.previous);
    opening = nullptr;
    for (const Held& message : state.held) passOn(message, state.previous);
    new LayoutKeys(app.get());  // letter shortcuts by their place on non-Latin layouts
    return app;
}

}  // namespace WindowSystem
