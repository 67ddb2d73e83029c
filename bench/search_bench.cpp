// Times the list maker's folder search against find, bfs and fd: search_bench DIR PATTERN [options]
//   --dump FILE     write the list's entries to FILE, one a line
//   --show          run on the real display (DISPLAY) with the window at the screen's size, not offscreen
//   --read-back     read every row back through the accessibility interface at the end, and select one
//   --runs N        runs of each side (default 3), alternating, reported as medians
//   --no-tools      time the search alone in this process (to profile it): no tools, no whole process
//   --no-read-ahead the search reads every folder itself, on the window's thread
//   --phases FILE   write when each search ran (CLOCK_MONOTONIC seconds, "start end" a line, then "done"),
//                   so that a probe from outside can tell the search from the reference tools' turns
//   --linger SECONDS  keep the window up and its event loop running this long after printing, so that a
//                   tool from outside can still read it through the accessibility bus
//   --busy N        N busy loops (processes of their own) run beside every run, a loaded machine
// Each run times the list maker as a user waits for it, whole: corvanta's own main in a child process (see
// childMain), from its start through the search to its end, timed as /usr/bin/time times it (proctime: wall
// from the fork until reaped, CPU of every thread, peak resident memory). Then the search alone, in this
// process: maps c: to DIR, runs the real main window from "c:\", presses Search and stops the clock when the
// search has ended and its last entry is in the view (published and painted). Each reference tool runs in its
// fastest form, a shell pipeline into sort ("bfs DIR ... | LC_ALL=C sort -f"), timed as a whole process tree:
// wall from the fork to the pipeline's end with its output read, CPU as the user and system time of every
// process in it (wait4). Off its clock, and shown beside it, the output is converted to the same entries
// (name@c:\folder) and sorted as the list sorts; then count and order are checked against the list. A thread
// posts an event every millisecond during the search; the delay until the window handles it is what a user
// feels, layout and painting included. The accessibility bridge is on when run with --show, a session bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; offscreen there is none. Before the first run the tree is walked once
// off the clock, so that no run reads it cold from the disk. In the same turns, two floors of the whole
// process: the list maker on an empty drive (its start, its boxes' fill and its end, with nothing to find),
// and a bare Qt Widgets window shown and closed (bench/qtfloor --quit), the least any Qt program costs.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchutil.h"
#include "common/sortedstrings.h"
#include "corvanta/frmcorvanta.h"
#include "platform/app/app.h"
#include "platform/app/boxwalkhost.h"
#include "platform/app/fixedwindow.h"
#include "platform/files/folderreadahead.h"
#include "platform/files/treewalk.h"

// corvanta/main.cpp, built into this benchmark under this name.
int corvantaMain(int argc, char** argv);

namespace {

qint64 cpuMsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
qint64 cpuMs() { return cpuMsOf(RUSAGE_SELF); }
// The window's own thread: the read-ahead runs beside it.
qint64 threadCpuMs() { return cpuMsOf(RUSAGE_THREAD); }

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An event that carries the time it was posted.
class ProbeEvent : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit ProbeEvent(qint64 postedNs) : QEvent(kind()), postedNs(postedNs) {}
    qint64 postedNs;
};

// Posts a probe every millisecond from its own thread while running; the main thread records each delay.
class Probe : public QObject {
public:
    void start() {
        m_delaysUs.clear();
        m_longestOversleepNs = 0;
        m_running = true;
        m_thread = std::thread([this] {
            qint64 last = monotonicNs();
            while (m_running) {
                QCoreApplication::postEvent(this, new ProbeEvent(monotonicNs()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // A thread that does nothing but sleep and wake, late by this much: the machine's own delay.
                const qint64 now = monotonicNs();
                m_longestOversleepNs = std::max<qint64>(m_longestOversleepNs, now - last - 1'000'000);
                last = now;
            }
        });
    }
    // Stops posting and takes in the probes still waiting.
    void stop() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        QCoreApplication::sendPostedEvents(this, ProbeEvent::kind());
    }
    std::vector<qint64> delaysUs() const { return m_delaysUs; }
    qint64 longestOversleepNs() const { return m_longestOversleepNs; }

protected:
    bool event(QEvent* e) override {
        if (e->type() != ProbeEvent::kind()) return QObject::event(e);
        m_delaysUs.push_back((monotonicNs() - static_cast<ProbeEvent*>(e)->postedNs) / 1000);
        return true;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::vector<qint64> m_delaysUs;
    qint64 m_longestOversleepNs = 0;
};

struct Run {
    qint64 ms = 0;
    qint64 cpuMs = 0;
    qint64 convertMs = 0;  // a reference's output made into the list's entries, off its clock
    qint64 threadCpuMs = 0;
    long maxRssKiB = 0;  // a whole process's (the largest of a pipeline's)
    long entries = 0;
    long firstDifference = -1;  // the first entry that differs from the list's, when checked
};

qint64 median(std::vector<qint64> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Quoted for sh, whatever the text holds.
QByteArray shellQuoted(const QString& text) { return "'" + text.toLocal8Bit().replace("'", "'\\''") + "'"; }

// Runs a shell pipeline and reads all it prints, timed as /usr/bin/time times it: wall from the spawn until
// it was reaped, CPU of all its processes (sh waits for each process of its pipeline, so wait4 counts them).
QByteArray runPipeline(const QByteArray& command, Run& run) {
    const ProcessTimes times = runProcess({"/bin/sh", "-c", command}, {}, STDOUT_FILENO, true);
    run.ms = qint64(times.wallMs);
    run.cpuMs = qint64(times.cpuMs);
    run.maxRssKiB = times.maxRssKiB;
    return times.report;
}

// Runs a tool's pipeline, then, off its clock, turns each path it listed into the entry the list maker makes
// of it (name@c:\folder) and sorts them as the list does, and checks them against the list.
Run runTool(const QByteArray& command, const QByteArray& root, const SortedStrings& list) {
    Run run;
    const QByteArray out = runPipeline(command, run);
    QElapsedTimer clock;
    clock.start();
    std::string text;
    text.reserve(size_t(out.size()) + size_t(out.count('\n')) * 4);
    std::vector<std::pair<uint32_t, uint32_t>> at;  // offset, length in text
    for (qsizetype from = 0; from < out.size();) {
        qsizetype to = out.indexOf('\n', from);
        if (to < 0) to = out.size();
        QByteArrayView path = QByteArrayView(out).sliced(from, to - from);
        from = to + 1;
        if (path.startsWith(root)) path = path.sliced(root.size());
        while (path.startsWith('/')) path = path.sliced(1);
        if (path.isEmpty()) continue;
        const qsizetype slash = path.lastIndexOf('/');
        const size_t start = text.size();
        const QByteArrayView name = slash < 0 ? path : path.sliced(slash + 1);
        text.append(name.data(), size_t(name.size()));
        text.append("@c:\\");
        for (qsizetype i = 0; i < slash; ++i) text.push_back(path[i] == '/' ? '\\' : path[i]);
        at.emplace_back(uint32_t(start), uint32_t(text.size() - start));
    }
    auto view = [&](const std::pair<uint32_t, uint32_t>& e) {
        return QByteArrayView(text.data() + e.first, e.second);
    };
    std::stable_sort(at.begin(), at.end(), [&](const auto& a, const auto& b) {
        return SortedStrings::compare(view(a), view(b)) < 0;
    });
    run.convertMs = clock.elapsed();
    run.entries = long(at.size());
    // Off the clock: the same texts in the same order as the list?
    long i = 0;
    list.forEach([&](QByteArrayView entry) {
        if (run.firstDifference < 0 && (i >= long(at.size()) || view(at[size_t(i)]) != entry))
            run.firstDifference = i;
        ++i;
    });
    if (run.firstDifference < 0 && i != long(at.size())) run.firstDifference = i;
    return run;
}

struct Tool {
    QString name;
    QByteArray command;
    std::vector<Run> runs;
};

// find and bfs take the same expression: regular files (or links to them) matching without regard to case,
// hidden folders and files left out, as the file box lists them.
QStringList findArgs(const QString& dir, const QStringList& patterns) {
    QStringList args{dir,     "-mindepth", "1",  "-name",  ".*", "-prune", "-o", "(",
                     "-type", "f",         "-o", "-xtype", "f",  ")",      "("};
    for (int i = 0; i < patterns.size(); ++i) {
        if (i > 0) args << "-o";
        args << "-iname" << patterns[i];
    }
    args << ")"
         << "-print";
    return args;
}

// Each tool as its users run it for a sorted list: a pipeline into sort, byte order, case folded.
QByteArray pipeline(const QString& program, const QStringList& args) {
    QByteArray command = shellQuoted(QStandardPaths::findExecutable(program));
    for (const QString& arg : args) command += ' ' + shellQuoted(arg);
    return command + " | LC_ALL=C sort -f";
}

std::vector<Tool> referenceTools(const QString& dir, const QString& pattern) {
    QStringList patterns;
    for (const QString& part : pattern.split(';', Qt::SkipEmptyParts)) patterns << part.trimmed();
    std::vector<Tool> tools;
    if (!QStandardPaths::findExecutable("find").isEmpty())
        tools.push_back({"find", pipeline("find", findArgs(dir, patterns)), {}});
    if (!QStandardPaths::findExecutable("bfs").isEmpty())
        tools.push_back({"bfs", pipeline("bfs", findArgs(dir, patterns)), {}});
    else
        std::fprintf(stderr, "search_bench: no bfs (apt-get install bfs)\n");
    bool fdFound = false;
    for (const QString fd : {"fd", "fdfind"}) {
        if (QStandardPaths::findExecutable(fd).isEmpty()) continue;
        // fd skips hidden entries itself; --no-ignore so that no ignore file hides anything.
        const QString glob = patterns.size() == 1 ? patterns[0] : "{" + patterns.join(',') + "}";
        const QStringList common{"--glob", "--ignore-case", "--no-ignore", "--type", "f", glob, dir};
        tools.push_back({"fd", pipeline(fd, common), {}});
        tools.push_back({"fd -j1", pipeline(fd, QStringList{"-j1"} + common), {}});
        fdFound = true;
        break;
    }
    if (!fdFound) std::fprintf(stderr, "search_bench: no fd (apt-get install fd-find)\n");
    return tools;
}

// Processes that spin until killed: a machine with that many cores busy elsewhere.
std::vector<pid_t> startBusyLoops(int n) {
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) __asm__ volatile("" ::: "memory");
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

void stopBusyLoops(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) kill(pid, SIGKILL);
    for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
}

void printDelays(const char* what, std::vector<qint64> us) {
    if (us.empty()) {
        std::printf("%-22s no probes\n", what);
        return;
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(q * double(us.size())))] / 1000.0; };
    std::printf("%-22s %zu probes: median %.1f ms, 99%% %.1f ms, longest %.1f ms\n", what, us.size(), at(0.5),
                at(0.99), us.back() / 1000.0);
}

// The list maker's whole run in a process of its own, as a user waits for it: corvanta's own main (built into
// this benchmark as corvantaMain) run in DIR, which c: maps to, so the boxes' first fill is the drive's root;
// Search pressed once the window is up, the window closed once the last entry is painted, which ends the
// process as the program ends. Writes the search's own wall and CPU time and its count of entries on
// descriptor 3, and the entries to FILE with --dump.
//   search_bench --child PATTERN [--no-read-ahead] [--dump FILE]
struct ChildOptions {
    QString pattern, dump;
};
ChildOptions& childOptions() {
    static ChildOptions options;
    return options;
}

void searchAsUser(frmCorvanta& window) {
    const ChildOptions& options = childOptions();
    if (!QTest::qWaitForWindowExposed(&window, 10000)) {
        std::fprintf(stderr, "search_bench: the child's window was not shown\n");
        _exit(1);
    }
    if (window.Dir1->path() != QStringLiteral("c:\\") && !window.Dir1->setPath(QStringLiteral("c:\\"))) {
        std::fprintf(stderr, "search_bench: the child cannot open c:\\\n");
        _exit(1);
    }
    window.Text1->setText(options.pattern);
    QCoreApplication::processEvents();
    const qint64 cpuBefore = cpuMs();
    QElapsedTimer clock;
    clock.start();
    window.btnSearch->click();
    while (window.List1->shownCount() < window.List1->count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.List1->viewport()->repaint();
    const QByteArray report = QByteArray::number(clock.elapsed()) + ' ' +
                              QByteArray::number(cpuMs() - cpuBefore) + ' ' +
                              QByteArray::number(window.List1->shownCount()) + '\n';
    if (write(3, report.constData(), size_t(report.size())) != report.size()) _exit(1);
    if (!options.dump.isEmpty()) {
        QFile out(options.dump);
        bool written = out.open(QIODevice::WriteOnly);
        window.List1->items().forEach([&](QByteArrayView utf8) {
            written =
                written && out.write(utf8.data(), utf8.size()) == utf8.size() && out.write("\n", 1) == 1;
        });
        if (!written || !out.flush()) _exit(1);
    }
    close(3);
    // The user closes the window, and the program ends itself (App::end).
    window.close();
    std::_Exit(1);  // not reached: the program's end returned
}

// Waits, as a user does, for the program's window to show, then searches.
class ChildUser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_started) {
            if (auto* window = qobject_cast<frmCorvanta*>(watched)) {
                m_started = true;
                QTimer::singleShot(0, window, [window] { searchAsUser(*window); });
            }
        }
        return false;
    }

private:
    bool m_started = false;
};

int childMain(int argc, char** argv) {
    childOptions().pattern = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--no-read-ahead") BoxWalkHost::setReadAhead(false);
        if (arg == "--dump" && i + 1 < argc) childOptions().dump = QString::fromLocal8Bit(argv[++i]);
    }
    qAddPreRoutine([] { qApp->installEventFilter(new ChildUser(qApp)); });
    char* args[] = {argv[0], nullptr};
    int count = 1;
    return corvantaMain(count, args);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") return childMain(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: search_bench DIR PATTERN [--dump FILE] [--show] [--read-back] [--no-tools] "
                     "[--no-read-ahead] [--runs N]\n"
                     "       [--phases FILE] [--linger SECONDS] [--busy N]\n");
        return 2;
    }
    const QByteArray dir = argv[1];
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    QString dump, phasesPath;
    bool show = false, readBack = false, withTools = true, readAhead = true;
    int runs = 3;
    int lingerS = 0;
    int busy = 0;
    for (int i = 3; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--dump" && i + 1 < argc) {
            dump = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--show") {
            show = true;
        } else if (arg == "--no-read-ahead") {
            BoxWalkHost::setReadAhead(false);
            readAhead = false;
        } else if (arg == "--no-tools") {
            withTools = false;
        } else if (arg == "--read-back") {
            readBack = true;
        } else if (arg == "--phases" && i + 1 < argc) {
            phasesPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--linger" && i + 1 < argc) {
            lingerS = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--busy" && i + 1 < argc) {
            busy = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "search_bench: unknown option %s\n", arg.constData());
            return 2;
        }
    }
    // Absolute, for the child that starts in it.
    const QByteArray absoluteDir = QFile::encodeName(QDir(QString::fromLocal8Bit(dir)).absolutePath());
    qputenv("DRIVE_C", absoluteDir);
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");

    QApplication app(argc, argv);
    frmCorvanta window;
    if (show) {
        // As the program shows itself; the clock starts once the window manager has framed and placed it
        // and the window has been painted at its final size, as when a user presses Search.
        bool placed = false;
        FixedWindow::showMaximized(&window, [&placed] { placed = true; });
        QDeadlineTimer limit(10000);
        while (!placed && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!QTest::qWaitForWindowExposed(&window, 5000)) {
            std::fprintf(stderr, "search_bench: the window was not shown\n");
            return 1;
        }
        QTest::qWait(300);
    } else {
        // Offscreen the window still lays out and paints, at the size of a common screen.
        window.resize(1920, 1080);
        window.show();
    }
    QCoreApplication::processEvents();
    if (!window.Dir1->setPath("c:\\")) {
        std::fprintf(stderr, "cannot open %s\n", dir.constData());
        return 1;
    }
    window.Text1->setText(pattern);
    QCoreApplication::processEvents();
    const long emptyKiB = residentKiB();

    QByteArray phases;
    std::vector<Tool> tools =
        withTools ? referenceTools(QString::fromLocal8Bit(dir), pattern) : std::vector<Tool>{};
    std::vector<Run> searches, wholes, childSearches, emptyDrives, qtFloors;
    QTemporaryDir emptyDrive;
    const QByteArray qtFloor = QFile::encodeName(QCoreApplication::applicationDirPath() + "/qtfloor");
    // The same search as a whole process: this program again, in its child's part (see childMain).
    QByteArrayList childArgs{QFile::encodeName(QCoreApplication::applicationFilePath()), "--child",
                             pattern.toLocal8Bit()};
    if (!readAhead) childArgs << "--no-read-ahead";
    // A process's run, or the benchmark's end with what failed; with a report, the child's three figures.
    auto wholeProcess = [&](const QByteArrayList& args, Run* inner = nullptr) {
        const ProcessTimes p = runProcess(args, absoluteDir);
        const QByteArrayList report = p.report.trimmed().split(' ');
        if (!succeeded(p) || (inner && report.size() != 3)) {
            std::fprintf(stderr, "search_bench: %s failed (status %d)\n", args.front().constData(), p.status);
            std::exit(1);
        }
        Run whole;
        whole.ms = qint64(p.wallMs + 0.5);
        whole.cpuMs = qint64(p.cpuMs + 0.5);
        whole.maxRssKiB = p.maxRssKiB;
        if (inner) {
            whole.entries = report[2].toLong();
            inner->ms = report[0].toLongLong();
            inner->cpuMs = report[1].toLongLong();
            inner->entries = whole.entries;
        }
        return whole;
    };
    // Off the clock, once: the whole tree walked, so that every run, the first included, finds the folders
    // in the kernel's caches as the others do. A tree just made or pushed out of memory is read from the
    // disk on its first walk, for every program alike (bfs on a million files: 8.8 s cold, 2.3 s warm).
    {
        QElapsedTimer warming;
        warming.start();
        long files = 0;
        TreeWalk::forEachFile(QStringLiteral("c:\\"), [&files](const QString&, QStringView) { ++files; });
        std::printf("warm-up            %lld ms to walk the %ld files once, off the clock\n",
                    (long long)warming.elapsed(), files);
    }
    std::vector<qint64> probeDelays;
    long fullKiB = 0;
    qint64 publishes = 0, rowsPainted = 0, longestPublishUs = 0, merges = 0, mergeUs = 0, longestMergeUs = 0,
           longestOversleepNs = 0;
    Probe probe;
    const std::vector<pid_t> busyLoops = startBusyLoops(busy);
    for (int run = 0; run < runs; ++run) {
        // Both boxes back at the top: a second search would otherwise start from where the first ended.
        window.Dir1->setPath("c:\\");
        window.File1->setPath("c:\\");
        window.List1->clear();
        window.List1->catchUp();
        QCoreApplication::processEvents();
        window.List1->resetWork();
        const qint64 cpuBefore = cpuMs(), threadCpuBefore = threadCpuMs();
        probe.start();
        const qint64 startNs = monotonicNs();
        QElapsedTimer clock;
        clock.start();
        window.btnSearch->click();  // returns when the search has ended
        // The list merges its last adds a slice per turn of the event loop, as it would for the user.
        while (window.List1->shownCount() < window.List1->count())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.List1->viewport()->repaint();
        Run search;
        search.ms = clock.elapsed();
        search.cpuMs = cpuMs() - cpuBefore;
        search.threadCpuMs = threadCpuMs() - threadCpuBefore;
        search.entries = window.List1->shownCount();
        probe.stop();
        searches.push_back(search);
        phases += QByteArray::number(startNs / 1e9, 'f', 6) + ' ' +
                  QByteArray::number(monotonicNs() / 1e9, 'f', 6) + '\n';
        const std::vector<qint64> delays = probe.delaysUs();
        probeDelays.insert(probeDelays.end(), delays.begin(), delays.end());
        longestOversleepNs = std::max(longestOversleepNs, probe.longestOversleepNs());
        publishes += window.List1->work().publishes;
        longestPublishUs = std::max(longestPublishUs, window.List1->work().longestPublishUs);
        rowsPainted += window.List1->work().rowsPainted;
        merges += window.List1->work().merges;
        mergeUs += window.List1->work().mergeUs;
        longestMergeUs = std::max(longestMergeUs, window.List1->work().longestMergeUs);
        if (window.btnSearch->caption() != "Search") {
            std::fprintf(stderr, "search did not end\n");
            return 1;
        }
        if (run == 0) fullKiB = residentKiB();
        if (withTools) {
            Run inner;
            wholes.push_back(wholeProcess(childArgs, &inner));
            childSearches.push_back(inner);
            qputenv("DRIVE_C", QFile::encodeName(emptyDrive.path()));
            Run nothingFound;
            emptyDrives.push_back(wholeProcess(childArgs, &nothingFound));
            qputenv("DRIVE_C", absoluteDir);
            qtFloors.push_back(wholeProcess({qtFloor, "--quit"}));
        }
        for (Tool& tool : tools) tool.runs.push_back(runTool(tool.command, dir, window.List1->items()));
    }

    stopBusyLoops(busyLoops);

    // Off the clock, once: the whole process's list has the same entries in the same order as this one's.
    long childFirstDifference = -1;
    if (withTools) {
        QTemporaryDir scratch;
        const QString childDump = scratch.filePath("child.txt");
        Run dumped;
        wholeProcess(childArgs + QByteArrayList{"--dump", QFile::encodeName(childDump)}, &dumped);
        QFile in(childDump);
        const QByteArrayList lines =
            in.open(QIODevice::ReadOnly) ? in.readAll().split('\n') : QByteArrayList{"unread"};
        long i = 0;
        window.List1->items().forEach([&](QByteArrayView entry) {
            if (childFirstDifference < 0 && (i >= lines.size() || lines[i] != entry))
                childFirstDifference = i;
            ++i;
        });
        // The last line is the empty one after the last entry's line end.
        if (childFirstDifference < 0 && i + 1 != lines.size()) childFirstDifference = i;
    }

    if (!phasesPath.isEmpty()) {
        QFile out(phasesPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(phases + "done\n") < 0 || !out.flush()) {
            std::fprintf(stderr, "search_bench: cannot write %s: %s\n", qPrintable(phasesPath),
                         qPrintable(out.errorString()));
            return 1;
        }
    }
    qint64 textBytes = 0;
    window.List1->items().forEach([&](QByteArrayView utf8) { textBytes += utf8.size(); });
    if (!dump.isEmpty()) {
        QFile out(dump);
        bool written = out.open(QIODevice::WriteOnly);
        window.List1->items().forEach([&](QByteArrayView utf8) {
            written =
                written && out.write(utf8.data(), utf8.size()) == utf8.size() && out.write("\n", 1) == 1;
        });
        written = written && out.flush();
        if (!written) {
            std::fprintf(stderr, "search_bench: cannot write %s: %s\n", qPrintable(dump),
                         qPrintable(out.errorString()));
            return 1;
        }
    }

    auto ms = [](const std::vector<Run>& r, auto Run::*field) {
        std::vector<qint64> v;
        for (const Run& x : r) v.push_back(qint64(x.*field));
        return median(v);
    };
    auto list = [](const std::vector<Run>& r) {
        std::string s;
        for (const Run& x : r)
            s += (s.empty() ? "" : ", ") + std::to_string(x.ms) + "/" + std::to_string(x.cpuMs);
        return s;
    };
    const qint64 searchMs = ms(searches, &Run::ms);
    std::printf("tree               %s, pattern %s, %s, %d runs alternating, medians, %d busy loops beside\n",
                dir.constData(), qPrintable(pattern), show ? "on the display" : "offscreen 1920x1080", runs,
                busy);
    std::printf("%-18s %8s %8s %8s %9s  %s\n", "", "wall ms", "cpu ms", "max RSS", "entries",
                "runs (wall/cpu ms)");
    bool countsAgree = true;
    if (!wholes.empty()) {
        // What the user waits for: the program's start, its boxes' first fill, the search, the exit.
        const long entries = wholes.back().entries;
        countsAgree = entries == searches.back().entries && childFirstDifference < 0;
        std::printf("%-18s %8lld %8lld %6ldMB %9ld  %s%s\n", "whole process", (long long)ms(wholes, &Run::ms),
                    (long long)ms(wholes, &Run::cpuMs), long(ms(wholes, &Run::maxRssKiB) / 1024), entries,
                    list(wholes).c_str(), entries == searches.back().entries ? "" : "  COUNT DIFFERS");
        std::printf("%-18s %8lld %8lld %8s %9s  %s\n", "  its search", (long long)ms(childSearches, &Run::ms),
                    (long long)ms(childSearches, &Run::cpuMs), "", "", list(childSearches).c_str());
        for (const auto& [name, runs] :
             {std::pair{"  on empty drive", &emptyDrives}, {"bare Qt window", &qtFloors}})
            std::printf("%-18s %8lld %8lld %6ldMB %9s  %s\n", name, (long long)ms(*runs, &Run::ms),
                        (long long)ms(*runs, &Run::cpuMs), long(ms(*runs, &Run::maxRssKiB) / 1024), "",
                        list(*runs).c_str());
        if (childFirstDifference >= 0)
            std::printf("%-18s differs from this process's list from entry %ld on\n", "",
                        childFirstDifference);
    }
    std::printf("%-18s %8lld %8lld %8s %9ld  %s\n", "search alone", (long long)searchMs,
                (long long)ms(searches, &Run::cpuMs), "", searches.back().entries, list(searches).c_str());
    std::printf("%-18s %8s %8lld\n", "  window's thread", "", (long long)ms(searches, &Run::threadCpuMs));
    for (const Tool& tool : tools) {
        const long entries = tool.runs.back().entries;
        countsAgree = countsAgree && entries == searches.back().entries;
        std::printf("%-18s %8lld %8lld %6ldMB %9ld  %s%s\n", qPrintable(tool.name + " | sort"),
                    (long long)ms(tool.runs, &Run::ms), (long long)ms(tool.runs, &Run::cpuMs),
                    long(ms(tool.runs, &Run::maxRssKiB) / 1024), entries, list(tool.runs).c_str(),
                    entries == searches.back().entries ? "" : "  COUNT DIFFERS");
        std::printf("%-18s %8lld ms to make its output the list's entries, off its clock\n", "  + conversion",
                    (long long)ms(tool.runs, &Run::convertMs));
        if (tool.runs.back().firstDifference >= 0) {
            std::printf("%-18s differs from the list from entry %ld on\n", "",
                        tool.runs.back().firstDifference);
            countsAgree = false;
        }
    }
    // Each run's figure against the same run's tool, the median of those ratios.
    auto ratio = [&](const std::vector<Run>& ours, const Tool& tool, qint64 Run::*field) {
        std::vector<double> r;
        for (size_t i = 0; i < tool.runs.size() && i < ours.size(); ++i)
            if (tool.runs[i].*field > 0) r.push_back(double(ours[i].*field) / double(tool.runs[i].*field));
        return r.empty() ? 0.0 : median(r);
    };
    for (const Tool& tool : tools) {
        std::printf("ratio to %-9s whole process %5.2f %5.2f   search alone %5.2f %5.2f  (wall, cpu)\n",
                    qPrintable(tool.name), ratio(wholes, tool, &Run::ms), ratio(wholes, tool, &Run::cpuMs),
                    ratio(searches, tool, &Run::ms), ratio(searches, tool, &Run::cpuMs));
    }
    printDelays("responsiveness", probeDelays);
    std::printf("%-18s the probe thread itself woke up to %.1f ms late (the machine's share of the delays)\n",
                "", longestOversleepNs / 1e6);
    std::printf("view work          %lld publishes (longest %.1f ms), %lld rows painted (all runs)\n",
                (long long)publishes, longestPublishUs / 1000.0, (long long)rowsPainted);
    std::printf("sorted store       %lld lots merged in %.0f ms (longest %.1f ms, all runs)\n",
                (long long)merges, mergeUs / 1000.0, longestMergeUs / 1000.0);
    std::printf(
        "memory (1st run)   %ld KiB more, after the view caught up, for %lld KiB of entry text (%.2fx)\n",
        fullKiB - emptyKiB, static_cast<long long>(textBytes / 1024),
        textBytes > 0 ? (fullKiB - emptyKiB) * 1024.0 / double(textBytes) : 0.0);

    const FolderReadAhead::Stats ahead = FolderReadAhead::lastStats();
    std::printf(
        "read-ahead (last)  %ld folders found read, %ld read by the walk, %ld times caught up, %ld read by "
        "the thread\n",
        ahead.taken, ahead.missed, ahead.caught, ahead.read);
    std::printf("accessibility      %s\n", QAccessible::isActive() ? "bridge active" : "no bridge");
    if (readBack) {
        // Every row read back and one selected, as a screen reader would.
        QElapsedTimer clock;
        clock.start();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window.List1);
        long readable = 0;
        for (int i = 0; box && i < box->childCount(); ++i) {
            QAccessibleInterface* row = box->child(i);
            readable += row && !row->text(QAccessible::Name).isEmpty() ? 1 : 0;
        }
        const bool selectable = box && box->tableInterface() && box->childCount() > 0 &&
                                box->tableInterface()->selectRow(box->childCount() - 1) &&
                                window.List1->isSelected(box->childCount() - 1);
        std::printf("accessibility      %ld of %d rows read back in %lld ms; last row %s\n", readable,
                    window.List1->count(), static_cast<long long>(clock.elapsed()),
                    selectable ? "selected through it" : "NOT SELECTABLE");
        countsAgree = countsAgree && readable == window.List1->count() && selectable;
    }
    if (lingerS > 0) {
        std::fflush(stdout);
        QTimer::singleShot(std::chrono::seconds(lingerS), &app, &QCoreApplication::quit);
        app.exec();
    }
    return countsAgree ? 0 : 1;
}
