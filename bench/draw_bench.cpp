// Times the colour-keyed drawing of a SIZE x SIZE picture, a tenth of it white, onto a picture box of the
// same size, against one plain copy of the same pixels (rows copied with memcpy into an image made
// beforehand) and QImage::copy; and, for reference, Qt decoding that picture from a BMP file. draw_bench
// [SIZE] [RUNS]   (defaults 4096 and 15; times are medians)
#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/benchutil.h"
#include "platform/controls/picturebox.h"
#include "quorvel/drawtransparent.h"

namespace {

// Medians of the two, run in turns so that both see the same load from the rest of the machine.
template <typename F, typename G>
std::pair<double, double> medianMs(int runs, F&& f, G&& g) {
    f();  // warm: pages touched, caches filled
    g();
    std::vector<double> first, second;
    for (int i = 0; i < runs; ++i) {
        first.push_back(timeMs(f));
        second.push_back(timeMs(g));
    }
    return {median(first), median(second)};
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 4096;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    if (size <= 0) {
        std::fprintf(stderr, "usage: draw_bench [SIZE] [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QImage picture = noisyPicture(size);

    PictureBox stage;
    stage.resize(size, size);
    stage.setBackColor(0x00336699);
    stage.surface();  // built once, as a step's first drawing does

    QImage target(size, size, QImage::Format_RGB32);
    target.fill(0);
    const auto [draw, copy] = medianMs(
        runs, [&] { QUORVEL1::DrawTransparent(&stage, picture, 0, 0, 0x00FFFFFF); },
        [&] {
            for (int y = 0; y < size; ++y)
                std::memcpy(target.scanLine(y), picture.constScanLine(y), picture.bytesPerLine());
        });
    const double qtCopy = medianMs(
                              std::min(runs, 5), [&] { target = picture.copy(); }, [] {})
                              .first;

    // Drawn where not white, the background where white.
    const QImage shown = stage.image();
    for (int y = 0; y < size; y += 97) {
        for (int x = 0; x < size; x += 89) {
            const QRgb source = picture.pixel(x, y);
            const QRgb expected = (source & 0xFFFFFF) == 0xFFFFFF ? 0xFF996633 : source;
            if (shown.pixel(x, y) != expected) {
                std::fprintf(stderr, "wrong pixel at %d,%d\n", x, y);
                return 1;
            }
        }
    }

    QTemporaryDir dir;
    const QString bmp = dir.filePath("picture.bmp");
    if (!dir.isValid() || !picture.save(bmp, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bmp));
        return 1;
    }
    const auto decodeOnce = [&] {
        QImageReader reader(bmp);
        reader.setAllocationLimit(1024);
        if (reader.read().isNull()) std::fprintf(stderr, "decoding failed\n");
    };
    const double decode = medianMs(std::min(runs, 5), decodeOnce, [] {}).first;

    std::printf("%d x %d, 32-bit, median of %d runs\n", size, size, runs);
    std::printf("%-36s %8.2f ms\n", "keyed drawing (DrawTransparent)", draw);
    std::printf("%-36s %8.2f ms\n", "plain copy (row memcpy)", copy);
    std::printf("%-36s %8.2f ms\n", "QImage::copy", qtCopy);
    std::printf("%-36s %8.2f ms\n", "Qt decoding the BMP", decode);
    std::printf("drawing / memcpy copy:      %5.2fx (aim: at most 3x)\n", draw / copy);
    std::printf("drawing / QImage::copy:     %5.2fx\n", draw / qtCopy);
    std::printf("drawing / decoding the BMP: %5.2fx\n", draw / decode);
    return 0;
}
