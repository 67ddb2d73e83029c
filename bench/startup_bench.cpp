// Times the player's start-up with two long lists against the bare window (the same window with empty
// lists): startup_bench [LINES] [options]   (LINES a list, default 100000)
//   --runs N      start-ups of each kind (default 7), alternating, reported as medians
//   --folder DIR  where the lists are written (default /tmp)
//   --show        on the real display (DISPLAY), not offscreen
// Each start-up is a fresh process: this program started again in its child role, which does what the
// player's main does (application, icon, window, start) and says when the window is on screen: exposed, the
// stage painted, the lists loaded and the paints that loading asked for done. The clock runs from just
// before the process is started to that moment, read on the system-wide monotonic clock, so loading the
// libraries and starting Qt count too. The real quorvel binary cannot be used: from outside, offscreen, it
// cannot be told when its window was painted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "quorvel/frmquorvel.h"
#include "standins.h"

extern char** environ;

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool writeLists(const QString& folder, qint64 lines) {
    QFile pictures(folder + "/pictures.txt"), sounds(folder + "/sounds.txt");
    if (!pictures.open(QIODevice::WriteOnly) || !sounds.open(QIODevice::WriteOnly)) return false;
    QByteArray p, s;
    for (qint64 i = 0; i < lines; ++i) {
        p += "IMG_" + QByteArray::number(i % 100000).rightJustified(5, '0') + ".bmp@c:\\Pictures\\" +
             QByteArray::number(2000 + i * 25 / std::max<qint64>(lines, 1)) + "\\Holiday\r\n";
        s += QByteArray::number(i % 14).rightJustified(2, '0') + " Track " + QByteArray::number(i) +
             ".wav@c:\\Music\\Miles Davis\\Album " + QByteArray::number(i / 14) + "\r\n";
    }
    return pictures.write(p) == p.size() && sounds.write(s) == s.size() && pictures.flush() && sounds.flush();
}

// The child role: the player's start-up; prints the moments on the monotonic clock when the stage was first
// painted, the lists were loaded and the window was on screen with everything painted.
int child(int argc, char** argv, bool show) {
    if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 started = monotonicNs();
    // The window icon is left out: it is a resource of the quorvel program itself, and costs no time there
    // that would tell the two kinds of start-up apart.
    const Restore answers = StandIn::answerMessages([](const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(MessageBox::AnswerOk);
    });
    frmQuorvel window;
    qint64 firstPaint = 0;
    struct PaintSeen : QObject {
        qint64* at;
        explicit PaintSeen(qint64* a) : at(a) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && *at == 0) *at = monotonicNs();
            return false;
        }
    } seen(&firstPaint);
    window.pictDest->installEventFilter(&seen);
    qint64 loaded = 0;
    QObject::connect(&window, &frmQuorvel::listsReady, [&] { loaded = monotonicNs(); });
    window.start();

    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60000) {
        // The start's own timer ends any wait.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (loaded && firstPaint && window.windowHandle() && window.windowHandle()->isExposed()) break;
    }
    // What loading asked for (the layout it applied) is painted before the window counts as shown.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const qint64 shown = monotonicNs();
    if (!loaded || !firstPaint) return 1;
    std::printf("%lld %lld %lld %lld %lld\n", started, firstPaint, loaded, shown,
                qlonglong(window.Pictures.size() + window.Sounds.size()));
    std::fflush(stdout);
    // No farewell and no teardown: the measurement is over.
    _exit(0);
}

struct Moments {
    double app = 0, paint = 0, loaded = 0, shown = 0;  // ms after the spawn
    qint64 entries = 0;
    bool ok = false;
};

Moments startOnce(const std::string& self, bool show) {
    int out[2];
    Moments m;
    if (pipe(out) != 0) return m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{self, "--child"};
    if (show) args.push_back("--show");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const qint64 spawned = monotonicNs();
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return m;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    long long started = 0, paint = 0, loaded = 0, shown = 0, entries = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &started, &paint, &loaded, &shown, &entries) !=
            5)
        return m;
    m.app = (started - spawned) / 1e6;
    m.paint = (paint - spawned) / 1e6;
    m.loaded = (loaded - spawned) / 1e6;
    m.shown = (shown - spawned) / 1e6;
    m.entries = entries;
    m.ok = true;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    bool show = false, isChild = false;
    qint64 lines = 100000;
    int runs = 7;
    QString folder = QStringLiteral("/tmp");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--child") {
            isChild = true;
        } else if (arg == "--show") {
            show = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--folder" && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && std::atoll(arg.c_str()) >= 0) {
            lines = std::atoll(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: startup_bench [LINES] [--runs N] [--folder DIR] [--show]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    if (isChild) return child(argc, argv, show);
    if (show && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "--show needs DISPLAY\n");
        return 2;
    }

    QTemporaryDir full(folder + "/startup_bench-XXXXXX"), bare(folder + "/startup_bench-XXXXXX");
    if (!full.isValid() || !bare.isValid() || !writeLists(full.path(), lines) ||
        !writeLists(bare.path(), 0)) {
        std::fprintf(stderr, "cannot write the lists in %s\n", qPrintable(folder));
        return 1;
    }
    const std::string self = QFile::encodeName(QFile::symLinkTarget("/proc/self/exe")).toStdString();
    const auto startIn = [&](const QString& drive) {
        qputenv("DRIVE_C", QFile::encodeName(drive));
        return startOnce(self, show);
    };

    std::vector<Moments> withLists, bareWindow;
    for (int i = 0; i <= runs; ++i) {  // the first of each kind warms the caches and is not counted
        const Moments a = startIn(full.path());
        const Moments b = startIn(bare.path());
        if (!a.ok || !b.ok || a.entries != 2 * (lines + 1) || b.entries != 2) {
            std::fprintf(stderr, "a start-up failed or loaded the wrong lists\n");
            return 1;
        }
        if (i == 0) continue;
        withLists.push_back(a);
        bareWindow.push_back(b);
    }
    const auto med = [](const std::vector<Moments>& all, double Moments::*field) {
        std::vector<double> v;
        for (const Moments& m : all) v.push_back(m.*field);
        return median(v);
    };
    std::printf("start-up to the window on screen, %s, median of %d alternating start-ups (ms after spawn)\n",
                show ? "on the display" : "offscreen", runs);
    std::printf("%-28s %10s %12s %13s %10s\n", "", "Qt up", "stage paint", "lists loaded", "on screen");
    for (const auto& [name, all] : {std::pair{"two lists of " + std::to_string(lines) + " lines", &withLists},
                                    std::pair{std::string("bare window (empty lists)"), &bareWindow}}) {
        std::printf("%-28s %10.1f %12.1f %13.1f %10.1f\n", name.c_str(), med(*all, &Moments::app),
                    med(*all, &Moments::paint), med(*all, &Moments::loaded), med(*all, &Moments::shown));
    }
    const double ratio = med(withLists, &Moments::shown) / med(bareWindow, &Moments::shown);
    std::printf("ratio with lists / bare: %.2f (aim: at most 1.5)\n", ratio);
    return 0;
}
