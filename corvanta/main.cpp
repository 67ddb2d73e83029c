#include "corvanta/frmcorvanta.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frmCorvanta window;
    window.start();
    return app.exec();
}
