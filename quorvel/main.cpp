#include "quorvel/frmquorvel.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frmQuorvel window;
    window.start();
    return app.exec();
}
