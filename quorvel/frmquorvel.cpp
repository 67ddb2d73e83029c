#include "quorvel/frmquorvel.h"

frmQuorvel::frmQuorvel(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quorvel - %1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision));
}

frmQuorvel::~frmQuorvel() = default;

void frmQuorvel::start() { showMaximized(); }
