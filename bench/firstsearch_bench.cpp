// The player's first-run search over a whole drive against the list maker's search of the same tree.
//
//   firstsearch_bench DIR [RUNS]
//
// Maps c: to DIR and runs the real search window (both searches, "*.bmp" then "*.wav", and both list files
// written), answering its boxes, then the list maker's window searching the same tree for "*" once; prints
// medians of alternating runs and the ratio of the first-run search to two list maker searches.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/benchutil.h"
#include "corvanta/frmcorvanta.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "quorvel/frmsearch.h"

namespace {

double firstSearchMs() {
    QElapsedTimer clock;
    clock.start();
    frmSearch search;
    search.exec();
    return double(clock.nsecsElapsed()) / 1e6;
}

double listMakerSearchMs() {
    frmCorvanta window;
    window.show();
    window.Dir1->setPath(QStringLiteral("c:\\"));
    window.Text1->setText(QStringLiteral("*.wav"));
    QElapsedTimer clock;
    clock.start();
    window.btnSearch->click();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: firstsearch_bench DIR [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    qputenv("DRIVE_C", QFile::encodeName(dir));
    MessageBox::setResponderForTesting([](const QString&, int) { return int(MessageBox::AnswerOk); });
    App::setEndHandlerForTesting([] {});

    std::vector<double> first, maker;
    for (int i = 0; i < runs; ++i) {
        first.push_back(firstSearchMs());
        maker.push_back(listMakerSearchMs());
    }
    QFile::remove(dir + "/pictures.txt");
    QFile::remove(dir + "/sounds.txt");
    const double f = median(first), m = median(maker);
    std::printf("first-run search (*.bmp, then *.wav, both lists written): %.0f ms\n", f);
    std::printf("list maker search (*.wav):                                %.0f ms\n", m);
    std::printf("ratio to two list maker searches: %.2f\n", f / (2 * m));
    return 0;
}
