// Times loading a large list file into the first list by double-click, and the memory it takes:
// listload_bench MEGABYTES [FOLDER] [--shuffled]
// Writes a list file of about MEGABYTES MB in FOLDER (default /tmp), in the sorted order a save writes (or
// shuffled), loads it through the main window's double-click, and prints the load time against a plain read
// of the same file, and the peak memory (VmHWM) as a multiple of the file's size.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench/benchutil.h"
#include "corvanta/frmcorvanta.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/files/listio.h"
#include "standins.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Entries like a search makes, about 45 bytes each, written a piece at a time so that writing costs no
// memory.
qint64 writeList(const QString& path, qint64 bytes, bool shuffled, qint64& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return -1;
    std::mt19937 random(1);
    QByteArray piece;
    qint64 written = 0;
    lines = 0;
    while (written < bytes) {
        const qint64 n = shuffled ? qint64(random() % 100000000) : lines;
        piece += "track" + QByteArray::number(n).rightJustified(9, '0') + ".wav@c:\\music\\album" +
                 QByteArray::number(n / 1000).rightJustified(6, '0') + "\r\n";
        ++lines;
        if (piece.size() >= (1 << 20)) {
            if (file.write(piece) != piece.size()) return -1;
            written += piece.size();
            piece.clear();
        }
    }
    if (file.write(piece) != piece.size()) return -1;
    written += piece.size();
    return file.flush() ? written : -1;
}

// The reference: the same bytes read in the same pieces, doing nothing with them.
double plainRead(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 sum = 0;
    for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;) sum += buffer[n - 1];
    const double seconds = secondsSince(start);
    if (sum == 42) std::printf(" ");  // keeps the loop from being dropped
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const QString folder =
        argc > 2 && argv[2][0] != '-' ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp");
    const bool shuffled = argc > 1 && std::string(argv[argc - 1]) == "--shuffled";
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: listload_bench MEGABYTES [FOLDER] [--shuffled]\n");
        return 2;
    }

    QTemporaryDir dir(folder + "/listload_bench-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(folder));
        return 1;
    }
    QDir().mkpath(dir.filePath("lists"));
    qint64 lines = 0;
    const qint64 size = writeList(dir.filePath("lists/big.txt"), megabytes << 20, shuffled, lines);
    if (size < 0) {
        std::fprintf(stderr, "cannot write the list file\n");
        return 1;
    }
    const double reference = plainRead(dir.filePath("lists/big.txt"));  // also leaves it in the page cache
    // The reading and line splitting alone, without the list: where the load's time goes.
    const auto splitStart = std::chrono::steady_clock::now();
    qint64 splitLines = 0;
    qputenv("DRIVE_C", QFile::encodeName(dir.path()));
    ListIO::forEachLine("c:\\lists\\big.txt", [&](QByteArrayView) { ++splitLines; });
    const double splitting = secondsSince(splitStart);

    const Restore ends = StandIn::countEnds([] {});
    const Restore answers = StandIn::answerMessages([](const QString&, int buttons) {
        return buttons == MessageBox::YesNo ? MessageBox::AnswerYes : MessageBox::AnswerOk;
    });
    frmCorvanta window;
    window.Dir1->setPath("c:\\lists");
    window.File1->setPattern("*.txt");
    window.show();
    QCoreApplication::processEvents();
    if (window.File1->count() != 1) {
        std::fprintf(stderr, "the file box does not show the list file\n");
        return 1;
    }
    const QRect row = window.File1->visualRect(window.File1->model()->index(0, 0));
    const long before = peakKiB();

    const auto start = std::chrono::steady_clock::now();
    QTest::mouseDClick(window.File1->viewport(), Qt::LeftButton, {}, row.center());
    window.List1->catchUp();
    QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    const long after = peakKiB();

    const double mb = double(size) / (1 << 20);
    std::printf("list file: %.1f MB, %lld lines (%s)\n", mb, lines, shuffled ? "shuffled" : "sorted");
    std::printf("items in List1: %d\n", window.List1->count());
    std::printf("load: %.2f s; plain read of the file: %.2f s; ratio %.1f\n", seconds, reference,
                reference > 0 ? seconds / reference : 0.0);
    std::printf("of which reading and splitting the lines alone: %.2f s (%lld lines)\n", splitting,
                splitLines);
    std::printf(
        "peak memory: %.1f MB before, %.1f MB after; the load added %.2f x the file size, "
        "the whole process peaked at %.2f x\n",
        before / 1024.0, after / 1024.0, (after - before) / 1024.0 / mb, after / 1024.0 / mb);
    return window.List1->count() == lines ? 0 : 1;
}
