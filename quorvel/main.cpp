#include <QIcon>

#include "platform/app/app.h"
#include "platform/app/windowsystem.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/playercommandline.h"

int main(int argc, char** argv) {
    App::ignoreFileSizeSignal();
    ShowOptions options;
    if (const auto status = PlayerCommandLine::read(argc, argv, &options)) return *status;
    const auto app = WindowSystem::open(argc, argv, "quorvel");
    frmQuorvel window(nullptr, options);
    window.start();
    // Drawn from SVG, the icon loads Qt's SVG library and its icon engine, milliseconds that a first step
    // taken at once would wait behind.
    window.whenSettled([] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg"))); });
    return app->exec();
}
