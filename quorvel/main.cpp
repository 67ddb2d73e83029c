#include <QIcon>

#include "platform/app/app.h"
#include "platform/app/commandline.h"
#include "platform/app/windowsystem.h"
#include "quorvel/frmquorvel.h"

int main(int argc, char** argv) {
    App::ignoreFileSizeSignal();
    if (const auto status = CommandLine::handle(
            argc, argv,
            {"quorvel", "Shows pictures in random order, each with a sound.", frmQuorvel::kMajor,
             frmQuorvel::kMinor, frmQuorvel::kRevision,
             "It reads c:\\pictures.txt and c:\\sounds.txt, one entry such as\n"
             "sun.jpg@c:\\Pictures a line; when either is missing it offers to search\n"
             "drive c: and writes both. Closing plays c:\\goodbye.wav when there is one."}))
        return *status;
    const auto app = WindowSystem::open(argc, argv, "quorvel");
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));
    frmQuorvel window;
    window.start();
    return app->exec();
}
