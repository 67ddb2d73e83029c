/*
 * Starts the list maker: it answers command-line options first, then opens the window system and
 * the main window, and runs the event loop.
 */
#include <QIcon>

#include "corvanta/frmcorvanta.h"
#include "corvanta/makerkeys.h"
#include "platform/app/afterpaint.h"
#include "platform/app/app.h"
#include "platform/app/commandline.h"
#include "platform/app/windowsystem.h"

int main(int argc, char** argv) {
    // Set before anything else, so that a write past a file size limit fails instead of a signal
    // ending the program mid-save.
    App::ignoreFileSizeSignal();
    const std::string keys = MakerKeys::helpText();
    // A status comes back when --help or --version has been answered or an argument refused, and
    // the program exits with it before any window opens; with 0 as the operand limit, any
    // non-option argument is refused.
    if (const auto status = CommandLine::handle(
            argc, argv,
            {"corvanta",
             "Searches folders for picture and sound files and makes lists of them.",
             frmCorvanta::kMajor,
             frmCorvanta::kMinor,
             frmCorvanta::kRevision,
             "It reads the list files (*.txt) loaded from its file box, and writes the list\n"
             "saved with \"Save List 2 as..\", such as the player's c:\\pictures.txt and\n"
             "c:\\sounds.txt.",
             {},
             {},
             0,
             keys}))
        return *status;
    const auto app = WindowSystem::open(argc, argv, "corvanta");
    frmCorvanta window;
    window.start();
    // Drawn from SVG, the icon loads Qt's SVG library and its icon engine: after the window's first paint.
    AfterPaint::call(&window,
                     [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/corvanta.svg"))); });
    return app->exec();
}
