// Times one step of the player with a large picture, from the click on "Play Next" to the picture on screen,
// against Qt decoding that picture alone: step_bench [SIZE] [options]   (SIZE in pixels, default 4096)
//   --runs N      steps and decodings (default 9), alternating, reported as medians
//   --folder DIR  where the picture and lists are written (default /tmp)
//   --show        on the real display (DISPLAY), not offscreen
// Writes a SIZE x SIZE BMP (24-bit, random colours, a tenth of it white) and a short WAV, lists naming each,
// and starts the real player window on them. A step is a click on btnPlay through QTest, then the event
// loop until the paints it asked for are done (the stage's and pic's, which must both have painted after the
// click). The reference is QImageReader reading the same file. Off the clock, each stage of a step is timed
// alone on the same window, to tell where the time goes.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "quorvel/drawtransparent.h"
#include "quorvel/frmquorvel.h"
#include "standins.h"

namespace {

// A tenth of a second of 8-bit mono silence.
QByteArray shortWav() {
    const int rate = 11025, samples = rate / 10;
    auto le32 = [](quint32 v) {
        return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24);
    };
    auto le16 = [](quint16 v) { return QByteArray(1, char(v)) + char(v >> 8); };
    QByteArray wav = "RIFF" + le32(36 + samples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
                     le32(rate) + le16(1) + le16(8) + "data" + le32(samples);
    wav += QByteArray(samples, char(0x80));
    return wav;
}

// Counts the paints of a widget and when the last one ended.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void flushPaints(QWidget* window) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(window->windowHandle(), QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    int size = 4096, runs = 9;
    bool show = false;
    QString folder = QStringLiteral("/tmp");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--show") {
            show = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--folder" && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && std::atoi(arg.c_str()) > 0) {
            size = std::atoi(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: step_bench [SIZE] [--runs N] [--folder DIR] [--show]\n");
            return 2;
        }
    }
    if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);

    QTemporaryDir dir(folder + "/step_bench-XXXXXX");
    QImage picture(size, size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::bernoulli_distribution isWhite(0.1);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < size; ++x)
            row[x] = 0xFF000000 | (isWhite(random) ? 0xFFFFFF : random() & 0xFEFEFE);
    }
    const QString bmp = dir.filePath("pics/picture.bmp");
    QFile wav(dir.filePath("snd/tick.wav")), pictures(dir.filePath("pictures.txt")),
        sounds(dir.filePath("sounds.txt"));
    const bool written = dir.isValid() && QDir(dir.path()).mkpath("pics") && QDir(dir.path()).mkpath("snd") &&
                         picture.save(bmp, "BMP") && wav.open(QIODevice::WriteOnly) &&
                         wav.write(shortWav()) > 0 && pictures.open(QIODevice::WriteOnly) &&
                         pictures.write("picture.bmp@c:\\pics\r\n") > 0 &&
                         sounds.open(QIODevice::WriteOnly) && sounds.write("tick.wav@c:\\snd\r\n") > 0;
    wav.close();
    pictures.close();
    sounds.close();
    if (!written) {
        std::fprintf(stderr, "cannot write the picture and lists in %s\n", qPrintable(folder));
        return 1;
    }
    qputenv("DRIVE_C", QFile::encodeName(dir.path()));
    const Restore answers = StandIn::answerMessages([](const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(MessageBox::AnswerOk);
    });

    frmQuorvel window;
    window.start();
    QElapsedTimer limit;
    limit.start();
    while (!window.listsLoaded() && limit.elapsed() < 10000) QCoreApplication::processEvents();
    if (!window.listsLoaded() || !QTest::qWaitForWindowExposed(&window, 10000)) {
        std::fprintf(stderr, "the player did not start\n");
        return 1;
    }
    flushPaints(&window);
    PaintWatch stagePaints(window.pictDest), picPaints(window.pic);

    const auto step = [&] {
        const int stageBefore = stagePaints.paints, picBefore = picPaints.paints;
        const double ms = timeMs([&] {
            QTest::mouseClick(window.btnPlay, Qt::LeftButton);
            // The picture is read on a thread; the step is over when it shows.
            while (window.stepPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            flushPaints(&window);
        });
        if (stagePaints.paints == stageBefore || picPaints.paints == picBefore) {
            std::fprintf(stderr, "a step did not paint the stage and the picture\n");
            std::exit(1);
        }
        return ms;
    };
    const auto decode = [&] {
        return timeMs([&] {
            QImageReader reader(bmp);
            reader.setAllocationLimit(1024);
            if (reader.read().isNull()) {
                std::fprintf(stderr, "decoding failed\n");
                std::exit(1);
            }
        });
    };
    step();  // the first step sizes pic and builds the stage's surface
    decode();
    std::vector<double> steps, decodes;
    for (int i = 0; i < runs; ++i) {
        steps.push_back(step());
        decodes.push_back(decode());
    }
    if (window.pic->picture().size() != QSize(size, size) || !window.windowTitle().endsWith("tick.wav")) {
        std::fprintf(stderr, "the step did not show the picture and play the sound\n");
        return 1;
    }

    // The stages of a step, each alone on the same window.
    std::vector<double> load, refresh, colour, draw, paint;
    const QString drivePath = QStringLiteral("c:\\pics\\picture.bmp");
    for (int i = 0; i < runs; ++i) {
        load.push_back(timeMs([&] { window.pic->loadPicture(drivePath); }));
        refresh.push_back(timeMs([&] { window.pictDest->refresh(); }));
        colour.push_back(timeMs([&] { window.pictDest->setBackColor(0x00336699 + i); }));
        draw.push_back(timeMs(
            [&] { QUORVEL1::DrawTransparent(window.pictDest, window.pic->picture(), 0, 0, 0x00FFFFFF); }));
        paint.push_back(timeMs([&] { flushPaints(&window); }));
    }

    const double s = median(steps), d = median(decodes);
    std::printf("%d x %d BMP, window %d x %d %s, median of %d alternating runs\n", size, size, window.width(),
                window.height(), show ? "on the display" : "offscreen", runs);
    std::printf("%-44s %8.1f ms\n", "step: click to picture on screen", s);
    std::printf("%-44s %8.1f ms\n", "Qt decoding the picture (QImageReader)", d);
    std::printf("ratio step / decoding: %.2f (aim: at most 2)\n", s / d);
    std::printf("where a step's time goes, each alone (medians):\n");
    std::printf("  %-42s %8.1f ms\n", "pic->loadPicture (read, check, decode)", median(load));
    std::printf("  %-42s %8.1f ms\n", "stage refresh (repaint with pic over it)", median(refresh));
    std::printf("  %-42s %8.1f ms\n", "stage colour (repaint)", median(colour));
    std::printf("  %-42s %8.1f ms\n", "DrawTransparent onto the stage", median(draw));
    std::printf("  %-42s %8.1f ms\n", "the paints it asks for", median(paint));
    return 0;
}
