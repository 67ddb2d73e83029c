// Phones' formats beside the formats they stand next to, each pair timed or measured in one run:
//   phone_bench [--runs N] [--minutes M] [--folder DIR]
//   --runs N      decodes of each picture, alternating, reported as medians (default 7)
//   --minutes M   length of the long M4A song (default 60); it is made once and kept in DIR
//   --folder DIR  where the files are written (default /tmp/phone_bench)
// Pictures: a 4032x3024 photo (a phone's 12 megapixels; smooth colours and fine grain) saved as JPEG (Qt,
// quality 90) and as HEIC (libheif, quality 90), each read as a step reads it: decoded off the window's
// thread and fitted into a full-HD stage. Sounds: a child process plays the song (SDL's disk driver, at
// real-time speed, into /dev/null) for five seconds and reports its peak resident memory; the same for a
// 10-second WAV. Prints the medians and the ratios.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "heiffiles.h"
#include "mp4files.h"
#include "platform/app/messagebox.h"
#include "platform/pictures/picturedecode.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundbackend.h"
#include "quorvel/frmquorvel.h"
#include "standins.h"
#include "testutils.h"

namespace {

QImage photo() {
    QImage image(4032, 3024, QImage::Format_RGB32);
    std::mt19937 grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain() % 17) - 8;
            line[x] =
                qRgb(std::clamp(x * 255 / 4032 + noise, 0, 255), std::clamp(y * 255 / 3024 + noise, 0, 255),
                     std::clamp(128 + noise + ((x / 64 + y / 64) % 2) * 40, 0, 255));
        }
    }
    return image;
}

// Peak resident memory (KiB) of a child that plays the file for five seconds; -1 when it did not play.
long playedPeakKiB(const QByteArray& path) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        if (!SoundBackend::hasDevice()) _exit(1);
        // A play answers within 100 ms; a song whose decoder loads first starts a little later.
        SoundBackend::play(path, Sound::Async | Sound::NoDefault);
        for (int waited = 0; !SoundBackend::isPlaying() && waited < 3000; waited += 10) QThread::msleep(10);
        QThread::sleep(5);
        std::printf("%ld\n", peakKiB());
        std::fflush(stdout);
        _exit(SoundBackend::isPlaying() ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 7, minutes = 60;
    QString folder = "/tmp/phone_bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--minutes")
            minutes = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--folder")
            folder = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: phone_bench [--runs N] [--minutes M] [--folder DIR]\n");
            return 2;
        }
    }
    QDir().mkpath(folder);
    const QImage picture = photo();
    const QString jpeg = folder + "/photo.jpg", heic = folder + "/photo.heic";
    if (!picture.save(jpeg, "JPEG", 90)) return 1;
    writeFile(heic, makeHeif(picture, HeifKind::Heic));
    std::printf("photo 4032x3024: JPEG %lld bytes, HEIC %lld bytes\n", QFile(jpeg).size(),
                QFile(heic).size());
    const QSize stage(1920, 1000);
    std::vector<double> jpegMs, heicMs;
    for (int i = 0; i < runs; ++i) {
        for (const auto& [path, times] : {std::pair{jpeg, &jpegMs}, std::pair{heic, &heicMs}}) {
            PictureDecode::Decoded shown;
            times->push_back(
                timeMs([&] { shown = PictureDecode::read(QFile::encodeName(path), stage, 1.0); }));
            if (shown.screen.isNull()) {
                std::fprintf(stderr, "%s was not read\n", qPrintable(path));
                return 1;
            }
        }
    }
    std::printf("step's decode, median of %d: JPEG %.1f ms, HEIC %.1f ms: HEIC %.2fx JPEG\n", runs,
                median(jpegMs), median(heicMs), median(heicMs) / median(jpegMs));

    // Steps of the player at a viewer's pace: each Play Next two seconds after the step before has shown,
    // timed from the click to the step shown and painted. The picture of the step to come is read while the
    // one before is looked at.
    qputenv("DRIVE_C", QFile::encodeName(folder));
    const Restore answers =
        StandIn::answerMessages([](const QString&, int) { return int(MessageBox::AnswerOk); });
    const Restore plays = StandIn::hearPlays([](const QString&, int) { return true; });
    std::vector<double> paced[2];
    for (int kind = 0; kind < 2; ++kind) {
        const char* ending = kind == 0 ? "jpg" : "heic";
        QByteArray lines;
        for (int copy = 0; copy <= runs; ++copy) {
            const QString name = QString("step%1.%2").arg(copy).arg(ending);
            QFile::remove(folder + "/" + name);
            QFile::copy(kind == 0 ? jpeg : heic, folder + "/" + name);
            lines += name.toUtf8() + "@c:\\\r\n";
        }
        writeFile(folder + "/pictures.txt", lines);
        writeFile(folder + "/sounds.txt", "");
        frmQuorvel window;
        window.start();
        for (int waited = 0; !window.listsLoaded() && waited < 10000; waited += 10) QTest::qWait(10);
        window.PictureOrder.resize(size_t(runs) + 2);
        std::iota(window.PictureOrder.begin(), window.PictureOrder.end(), 0);
        const auto step = [&] {
            return timeMs([&] {
                window.btnPlay->click();
                while (window.stepPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                QCoreApplication::processEvents();
            });
        };
        step();
        for (int i = 0; i < runs; ++i) {
            QTest::qWait(2000);
            paced[kind].push_back(step());
        }
        window.hide();
    }
    std::printf(
        "a step 2 s after the one before, median of %d: JPEG %.1f ms, HEIC %.1f ms: HEIC %.2fx JPEG\n", runs,
        median(paced[0]), median(paced[1]), median(paced[1]) / median(paced[0]));

    const QString song = folder + QString("/song-%1min.m4a").arg(minutes), wav = folder + "/ten.wav";
    if (!QFile::exists(song)) {
        std::printf("making a %d-minute M4A (once)...\n", minutes);
        writeFile(song, makeMp4Sound(Mp4Sound::Aac, minutes * 60 * 1000));
    }
    writeFile(wav, makeWav(10000));
    std::vector<long> songKiB, wavKiB;
    for (int i = 0; i < 3; ++i) {
        for (const auto& [path, peaks] : {std::pair{song, &songKiB}, std::pair{wav, &wavKiB}}) {
            int pipeFds[2];
            std::fflush(nullptr);
            if (pipe(pipeFds) != 0) return 1;
            const int saved = dup(1);
            dup2(pipeFds[1], 1);
            const long ok = playedPeakKiB(QFile::encodeName(path));
            dup2(saved, 1);
            close(pipeFds[1]);
            char text[64] = {};
            const ssize_t n = read(pipeFds[0], text, sizeof text - 1);
            close(pipeFds[0]);
            if (ok < 0 || n <= 0) {
                std::fprintf(stderr, "%s did not play\n", qPrintable(path));
                return 1;
            }
            peaks->push_back(std::atol(text));
        }
    }
    std::sort(songKiB.begin(), songKiB.end());
    std::sort(wavKiB.begin(), wavKiB.end());
    std::printf(
        "peak resident memory while playing, median of 3: %d-minute M4A %ld KiB (%lld bytes), 10 s WAV "
        "%ld KiB: %+ld KiB\n",
        minutes, songKiB[1], QFile(song).size(), wavKiB[1], songKiB[1] - wavKiB[1]);
    return 0;
}
