// Times the player's loading of its two lists against shuf on the same files:
// lists_bench [LINES] [options]   (LINES a list, default 1000000)
//   --runs N      runs of each side (default 5), alternating, reported as medians
//   --folder DIR  where the lists are written (default /tmp)
//   --1252        write the names with Windows-1252 letters, so the files are read in that code page
//   --reuse       let each load reuse the memory the one before freed, instead of giving it back first
// Writes pictures.txt and sounds.txt of LINES entries each (CR LF, names like a camera's and a music
// collection's), maps c: to their folder, and calls the real frmQuorvel::LoadLists on a window that was made
// but not started. The reference is `shuf pictures.txt >/dev/null; shuf sounds.txt >/dev/null`, run as two
// processes inside its clock. Off the clock: the lists and orders are checked, and each phase is timed alone.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "common/playlist.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/files/listio.h"
#include "quorvel/frmquorvel.h"
#include "standins.h"

extern char** environ;

namespace {

// Entries as the search writes them: pictures named by a camera in yearly folders, sounds by track within
// albums, every eleventh album with an accented letter.
bool writeLists(const QString& folder, qint64 lines, bool cp1252) {
    static const char* places[] = {"Holiday", "Birthday", "Garden", "Wedding", "Skiing", "Harbour"};
    static const char* artists[] = {"Alban Berg Quartett", "Miles Davis", "Nina Simone",
                                    "Radiohead",           "The Beatles", "Yann Tiersen"};
    const QByteArray accent = cp1252 ? QByteArray("\xE9") : QByteArray("\xC3\xA9");  // é
    std::mt19937 random(3);
    QFile pictures(folder + "/pictures.txt"), sounds(folder + "/sounds.txt");
    if (!pictures.open(QIODevice::WriteOnly) || !sounds.open(QIODevice::WriteOnly)) return false;
    QByteArray p, s;
    char line[256];
    for (qint64 i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "IMG_%05lld.bmp@c:\\Pictures\\%lld\\%s\r\n",
                                    i % 100000, 2000 + i * 25 / lines, places[(i / 997) % 6]);
        p.append(line, n);
        const int m = std::snprintf(line, sizeof line, "%02lld Track %lld.wav@c:\\Music\\%s\\Album %lld",
                                    i % 14, i, artists[(i / 14) % 6], i / 14);
        s.append(line, m);
        if (i % 11 == 0) s.append(" (Caf" + accent + ")");
        s.append("\r\n");
        if (p.size() > (1 << 20)) {
            if (pictures.write(p) != p.size() || sounds.write(s) != s.size()) return false;
            p.clear();
            s.clear();
        }
    }
    return pictures.write(p) == p.size() && sounds.write(s) == s.size() && pictures.flush() && sounds.flush();
}

// Runs a program with its output thrown away and waits for it; false when it could not run or failed.
bool run(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool isPermutation(std::vector<qsizetype> order) {
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != qsizetype(i)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qint64 lines = 1000000;
    int runs = 5;
    QString folder = QStringLiteral("/tmp");
    bool cp1252 = false, reuse = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--folder" && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--reuse") {
            reuse = true;
        } else if (arg == "--1252") {
            cp1252 = true;
        } else if (!arg.empty() && arg[0] != '-' && std::atoll(arg.c_str()) > 0) {
            lines = std::atoll(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: lists_bench [LINES] [--runs N] [--folder DIR] [--1252] [--reuse]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);

    QTemporaryDir dir(folder + "/lists_bench-XXXXXX");
    if (!dir.isValid() || !writeLists(dir.path(), lines, cp1252)) {
        std::fprintf(stderr, "cannot write the lists in %s\n", qPrintable(folder));
        return 1;
    }
    qputenv("DRIVE_C", QFile::encodeName(dir.path()));
    QStringList messages;
    const Restore answers = StandIn::answerMessages([&](const QString& text, int) {
        messages << text;
        return int(MessageBox::AnswerOk);
    });
    const Restore ends = StandIn::countEnds([] {});

    const std::string picturesFile = QFile::encodeName(dir.filePath("pictures.txt")).toStdString();
    const std::string soundsFile = QFile::encodeName(dir.filePath("sounds.txt")).toStdString();
    const auto shufBoth = [&] { return run({"shuf", picturesFile}) && run({"shuf", soundsFile}); };
    if (!shufBoth()) {  // also brings both files into the page cache
        std::fprintf(stderr, "shuf did not run\n");
        return 1;
    }

    std::vector<double> loads, shufs;
    std::unique_ptr<frmQuorvel> checked;
    for (int i = 0; i <= runs; ++i) {  // the first run of each side warms up and is not counted
        // Off the clock: the window before goes, and its memory back to the system, so that each load pays
        // for fresh memory as the player's start does (here a page's first touch costs more than its use).
        // With --reuse it goes after the load, and the next load finds its memory freed but still held.
        if (!reuse) {
            checked.reset();
            malloc_trim(0);
        }
        auto window = std::make_unique<frmQuorvel>();
        QElapsedTimer clock;
        clock.start();
        window->LoadLists();
        const double load = clock.nsecsElapsed() / 1e6;
        clock.start();
        shufBoth();
        const double shuf = clock.nsecsElapsed() / 1e6;
        if (i > 0) {
            loads.push_back(load);
            shufs.push_back(shuf);
        }
        checked = std::move(window);
    }

    // Off the clock: what was loaded is what was written.
    const frmQuorvel& w = *checked;
    const QString accent = QStringLiteral("(Caf\u00e9)");
    const bool good = messages.isEmpty() && w.Pictures.size() == lines + 1 && w.Sounds.size() == lines + 1 &&
                      w.Pictures.last().isEmpty() && w.Sounds.last().isEmpty() &&
                      w.Pictures.first() == QStringLiteral("c:\\Pictures\\2000\\Holiday\\IMG_00000.bmp") &&
                      w.Sounds.first() == QStringLiteral(
                                              "c:\\Music\\Alban Berg Quartett\\Album 0 (Caf\u00e9)\\00 "
                                              "Track 0.wav") &&
                      w.Sounds.at(11).endsWith(QStringLiteral("Album 0 ") + accent + "\\11 Track 11.wav") &&
                      qsizetype(w.PictureOrder.size()) == lines + 1 &&
                      qsizetype(w.SoundOrder.size()) == lines + 1 && isPermutation(w.PictureOrder) &&
                      isPermutation(w.SoundOrder);
    if (!good) {
        std::fprintf(stderr, "the lists did not load as written%s%s\n", messages.isEmpty() ? "" : ": ",
                     messages.isEmpty() ? "" : qPrintable(messages.first()));
        return 1;
    }
    checked.reset();
    if (!reuse) malloc_trim(0);

    // Where the time goes: each phase alone, once, for both files.
    QElapsedTimer clock;
    clock.start();
    qsizetype lineCount = 0;
    for (const char* file : {"c:\\pictures.txt", "c:\\sounds.txt"}) {
        ListIO::forEachLine(QString::fromLatin1(file), [&](QByteArrayView) { ++lineCount; });
    }
    const double reading = clock.nsecsElapsed() / 1e6;
    PackedPaths pictures, sounds;
    clock.start();
    ListIO::forEachLine(QStringLiteral("c:\\pictures.txt"),
                        [&](QByteArrayView line) { PlayList::addLine(line, pictures); });
    ListIO::forEachLine(QStringLiteral("c:\\sounds.txt"),
                        [&](QByteArrayView line) { PlayList::addLine(line, sounds); });
    const double splitting = clock.nsecsElapsed() / 1e6 - reading;
    Chance chance(1);
    clock.start();
    const auto o1 = ShuffleOrder(pictures.size() + 1, chance);
    const auto o2 = ShuffleOrder(sounds.size() + 1, chance);
    const double shuffling = clock.nsecsElapsed() / 1e6;

    const double load = median(loads), shuf = median(shufs);
    std::printf(
        "two lists of %lld lines, %.1f MB together%s; median of %d alternating runs\n", lines,
        double(QFile(dir.filePath("pictures.txt")).size() + QFile(dir.filePath("sounds.txt")).size()) /
            (1 << 20),
        cp1252 ? ", Windows-1252" : ", UTF-8", runs);
    std::printf("each load on %s\n",
                reuse ? "memory the load before freed (--reuse)" : "fresh memory, as at start-up");
    std::printf("%-34s %9.1f ms\n", "LoadLists (read, paths, shuffles)", load);
    std::printf("%-34s %9.1f ms\n", "shuf on both files", shuf);
    std::printf("ratio LoadLists / shuf: %.2f (aim: at most 0.8)\n", load / shuf);
    std::printf("phases, once each: reading %.1f ms, full paths %.1f ms, shuffles %.1f ms (%zu)\n", reading,
                splitting, shuffling, o1.size() + o2.size());
    std::printf("resident memory at the end: %.1f MB\n", residentKiB() / 1024.0);
    return 0;
}
