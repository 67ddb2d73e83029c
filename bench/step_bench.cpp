// Times the player's step with large pictures, from the click on "Play Next" until the step is shown, against
// Qt decoding the picture alone: step_bench [SIZE] [options]   (SIZE in pixels, default 4096)
//   --runs N      steps of each kind and decodings (default 9), alternating, reported as medians
//   --folder DIR  where the pictures and lists are written (default /tmp)
//   --show        on the real display (DISPLAY), not offscreen
// Two pictures: a SIZE x SIZE BMP (24-bit, random colours, a tenth of it white) and a 4032 x 3024 JPEG, a
// phone's 12 megapixels (smooth like a photo). Each is written under two names, and the real player window
// runs on lists of them and a short WAV. A step is a click on btnPlay through QTest, then the event loop
// until the step is shown (its picture read on the player's thread and drawn: stepPending() false, as the
// tests wait for it) and the paints it asked for are done. Every step comes after a viewer's pause, long
// enough for the player to read the next picture ahead; the player's order is set so that a step shows
// either the copy it read ahead ("read ahead") or the other copy ("cold": decoded after the click). The
// references are QImageReader decoding the same file, whole and to the size shown. Off the clock, each stage
// of a step is timed alone on the same window, to tell where the time goes.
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

// A picture like a phone's photo: broad gradients with a little grain, so it compresses as photos do.
QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 9) - 4;
            const int r = std::clamp(x * 255 / width + grain, 0, 255);
            const int g = std::clamp((x + y) * 255 / (width + height) + grain, 0, 255);
            const int b = std::clamp(255 - y * 255 / height + grain, 0, 255);
            row[x] = 0xFF000000u | quint32(r << 16) | quint32(g << 8) | quint32(b);
        }
    }
    return picture;
}

struct Kind {
    QString name;      // as printed
    QString files[2];  // the two copies, as file names under pics
    QSize size;
    std::vector<double> ahead{}, cold{}, decodes{}, scaledDecodes{}, load{}, refresh{}, colour{}, draw{},
        paint{};
};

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

    std::vector<Kind> kinds;
    kinds.push_back({QStringLiteral("%1 x %1 BMP").arg(size), {"picture.bmp", "copy.bmp"}, {size, size}});
    kinds.push_back({QStringLiteral("4032 x 3024 JPEG"), {"photo.jpg", "photocopy.jpg"}, {4032, 3024}});
    QTemporaryDir dir(folder + "/step_bench-XXXXXX");
    const QDir pics(dir.filePath("pics"));
    bool written = dir.isValid() && QDir(dir.path()).mkpath("pics") && QDir(dir.path()).mkpath("snd");
    QByteArray pictureList;
    for (const Kind& kind : kinds) {
        const QImage picture = kind.files[0].endsWith(".bmp") ? noisyPicture(size) : photoLike(4032, 3024);
        for (const QString& file : kind.files) {
            written = written && picture.save(pics.filePath(file), file.endsWith(".bmp") ? "BMP" : "JPG", 92);
            pictureList += file.toUtf8() + "@c:\\pics\r\n";
        }
    }
    QFile wav(dir.filePath("snd/tick.wav")), pictures(dir.filePath("pictures.txt")),
        sounds(dir.filePath("sounds.txt"));
    written = written && wav.open(QIODevice::WriteOnly) && wav.write(shortWav()) > 0 &&
              pictures.open(QIODevice::WriteOnly) && pictures.write(pictureList) > 0 &&
              sounds.open(QIODevice::WriteOnly) && sounds.write("tick.wav@c:\\snd\r\n") > 0;
    wav.close();
    pictures.close();
    sounds.close();
    if (!written) {
        std::fprintf(stderr, "cannot write the pictures and lists in %s\n", qPrintable(folder));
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
    // Where the player shows a picture whole (frmQuorvel::pictureRoom).
    const QSize room(window.pictDest->width() - window.pic->x(), window.btnLast->y() - window.pic->y());

    // Every slot of the player's order names one copy, so the step shows it whatever the position.
    const auto showCopy = [&](const QString& file) {
        for (qsizetype i = 0; i < window.Pictures.size(); ++i) {
            if (window.Pictures.at(i).endsWith(u'\\' + file)) {
                window.PictureOrder.assign(size_t(window.Pictures.size()), i);
                return;
            }
        }
        std::fprintf(stderr, "%s is not in the list\n", qPrintable(file));
        std::exit(1);
    };
    const auto step = [&](const Kind& kind, const QString& file) {
        const int stageBefore = stagePaints.paints, picBefore = picPaints.paints;
        const double ms = timeMs([&] {
            QTest::mouseClick(window.btnPlay, Qt::LeftButton);
            // The picture is read on a thread; the step is over when it shows.
            while (window.stepPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            flushPaints(&window);
        });
        const QSize shown = window.pic->picture().size();
        const QSize fitted = kind.size.scaled(room, Qt::KeepAspectRatio);
        if (stagePaints.paints == stageBefore || picPaints.paints == picBefore ||
            window.pic->toolTip() != QStringLiteral("Picture is  c:\\pics\\") + file ||
            std::abs(shown.width() - std::min(kind.size.width(), fitted.width())) > 1 ||
            std::abs(shown.height() - std::min(kind.size.height(), fitted.height())) > 1 ||
            !window.windowTitle().endsWith("tick.wav")) {
            std::fprintf(stderr, "the step did not show %s (%d x %d) and play the sound\n", qPrintable(file),
                         shown.width(), shown.height());
            std::exit(1);
        }
        return ms;
    };
    // Whole, or (scaledTo valid) at the size the step shows it, which a JPEG's decoder does at a fraction.
    const auto decode = [&](const QString& file, QSize scaledTo = {}) {
        return timeMs([&] {
            QImageReader reader(pics.filePath(file));
            reader.setAllocationLimit(1024);
            if (scaledTo.isValid()) reader.setScaledSize(scaledTo);
            if (reader.read().isNull()) {
                std::fprintf(stderr, "decoding failed\n");
                std::exit(1);
            }
        });
    };

    for (Kind& kind : kinds) {
        // A viewer's pause before each step: the read ahead has ended by then.
        double longest = 0;
        for (int i = 0; i < 3; ++i) longest = std::max(longest, decode(kind.files[0]));
        const int pauseMs = int(3 * longest) + 100;
        showCopy(kind.files[0]);
        step(kind, kind.files[0]);  // the first sizes pic and builds the stage's surface
        int copy = 0;
        for (int i = 0; i < runs; ++i) {
            QTest::qWait(pauseMs);
            kind.ahead.push_back(step(kind, kind.files[copy]));
            QTest::qWait(pauseMs);
            kind.decodes.push_back(decode(kind.files[copy]));
            kind.scaledDecodes.push_back(decode(kind.files[copy], window.pic->picture().size()));
            copy = 1 - copy;
            showCopy(kind.files[copy]);
            QTest::qWait(pauseMs);
            kind.cold.push_back(step(kind, kind.files[copy]));
        }
        QTest::qWait(pauseMs);

        // The stages of a step, each alone on the same window.
        const QString drivePath = "c:\\pics\\" + kind.files[0];
        for (int i = 0; i < runs; ++i) {
            kind.load.push_back(timeMs([&] { window.pic->loadPicture(drivePath, room); }));
            kind.refresh.push_back(timeMs([&] { window.pictDest->refresh(); }));
            kind.colour.push_back(timeMs([&] { window.pictDest->setBackColor(0x00336699 + i); }));
            kind.draw.push_back(timeMs([&] {
                QUORVEL1::DrawTransparent(window.pictDest, window.pic->picture(), 0, 0, 0x00FFFFFF);
            }));
            kind.paint.push_back(timeMs([&] { flushPaints(&window); }));
        }
    }

    std::printf("window %d x %d %s, pictures shown within %d x %d; medians of %d runs, alternating\n",
                window.width(), window.height(), show ? "on the display" : "offscreen", room.width(),
                room.height(), runs);
    std::printf("%-46s", "");
    for (const Kind& kind : kinds) std::printf(" %18s", qPrintable(kind.name));
    std::printf("\n");
    const auto row = [&](const char* what, std::vector<double> Kind::*field) {
        std::printf("%-46s", what);
        for (const Kind& kind : kinds) std::printf(" %15.1f ms", median(kind.*field));
        std::printf("\n");
    };
    row("step read ahead: click to shown", &Kind::ahead);
    row("step cold: click to shown", &Kind::cold);
    row("Qt decoding the picture alone (QImageReader)", &Kind::decodes);
    row("  the same, to the size shown (setScaledSize)", &Kind::scaledDecodes);
    std::printf("%-46s", "ratio cold step / decoding (aim: at most 2)");
    for (const Kind& kind : kinds) std::printf(" %18.2f", median(kind.cold) / median(kind.decodes));
    std::printf("\n%-46s", "ratio cold step / decoding to the size shown");
    for (const Kind& kind : kinds) std::printf(" %18.2f", median(kind.cold) / median(kind.scaledDecodes));
    std::printf("\nwhere a step's time goes, each alone (medians):\n");
    row("  pic->loadPicture (read, check, decode, fit)", &Kind::load);
    row("  stage refresh (repaint with pic over it)", &Kind::refresh);
    row("  stage colour (repaint)", &Kind::colour);
    row("  DrawTransparent onto the stage", &Kind::draw);
    row("  the paints it asks for", &Kind::paint);
    return 0;
}
