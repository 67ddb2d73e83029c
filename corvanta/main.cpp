#include <QIcon>

#include "corvanta/frmcorvanta.h"
#include "corvanta/makerkeys.h"
#include "platform/app/app.h"
#include "platform/app/commandline.h"
#include "platform/app/windowsystem.h"

int main(int argc, char** argv) {
    App::ignoreFileSizeSignal();
    const std::string keys = MakerKeys::helpText();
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/corvanta.svg")));
    frmCorvanta window;
    window.start();
    return app->exec();
}
