// The player's first-run search over a whole drive against one bfs walk that writes the same two lists.
//
//   firstsearch_bench DIR [RUNS]
//
// Maps c: to DIR. Three sides in alternating runs, medians printed:
// - the whole player, as a user waits for it: this program again in its child's part (--child), started as
//   quorvel's own main runs it with no lists on c:. Its window comes up, the search window asks (answered
//   OK), walks the drive and writes both lists, the player loads them; then its window is closed, which ends
//   the process as the player ends. Timed as /usr/bin/time times it: wall from the spawn until it was reaped,
//   user and system time of all its threads (wait4), its peak resident memory.
// - the search alone: the real search window run in this process, its boxes answered; the clock stops when
//   the window has gone, both files written (CPU of this process, the read-ahead thread included).
// - the shell pipeline a user would write for the same two lists, timed as the whole player: one bfs walk
// that
//   prints the pictures and the sounds to two files, each then sorted, given CR LF endings and synced, as the
//   program writes its lists.
// Hidden folders are left out on all sides. The whole player's lists must be the in-process search's, byte
// for byte, and the pipeline's lists as many lines.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "bench/benchutil.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/pictures/pictureformat.h"
#include "platform/sound/soundformat.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/frmsearch.h"
#include "standins.h"

// quorvel/main.cpp, built into this benchmark under this name.
int quorvelMain(int argc, char** argv);

namespace {

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
    long maxRssKiB = 0;
};

double msOf(const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; }

double ownCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return msOf(usage.ru_utime) + msOf(usage.ru_stime);
}

Times firstSearch() {
    QElapsedTimer clock;
    clock.start();
    const double cpu = ownCpuMs();
    {
        frmSearch search;
        search.exec();
    }
    return {double(clock.nsecsElapsed()) / 1e6, ownCpuMs() - cpu};
}

QByteArray quoted(const QString& text) { return "'" + text.toLocal8Bit().replace("'", "'\\''") + "'"; }

// bfs's test for one list: -iname for each of its patterns.
QByteArray anyOf(const QStringList& patterns) {
    QByteArrayList tests;
    for (const QString& p : patterns) tests << "-iname " + quoted(p);
    return "\\( " + tests.join(" -o ") + " \\)";
}

// The whole pipeline, timed as a process tree: sh waits for each of its processes, so wait4 counts them all.
Times runPipeline(const QByteArray& command) {
    const ProcessTimes p = runProcess({"/bin/sh", "-c", command}, {}, 3, true);
    if (!succeeded(p)) std::fprintf(stderr, "firstsearch_bench: the pipeline failed (status %d)\n", p.status);
    return {p.wallMs, p.cpuMs, p.maxRssKiB};
}

// The marks of the player's run, from its main's start: the search window shown, gone, the lists loaded.
struct Marks {
    Times shown, gone, loaded;
};

// The player's whole run, from its start with no lists to its end (childMain), and its marks.
Times runPlayer(const QString& dir, Marks* marks) {
    QFile::remove(dir + "/pictures.txt");
    QFile::remove(dir + "/sounds.txt");
    const ProcessTimes p =
        runProcess({QFile::encodeName(QCoreApplication::applicationFilePath()), "--child"}, {}, 3, false);
    const QByteArrayList report = p.report.trimmed().split(' ');
    if (!succeeded(p) || report.size() != 7 || report[0] != "loaded") {
        std::fprintf(stderr, "firstsearch_bench: the player did not load its lists and end (status %d)\n",
                     p.status);
        std::exit(1);
    }
    marks->shown = {report[1].toDouble(), report[2].toDouble(), 0};
    marks->gone = {report[3].toDouble(), report[4].toDouble(), 0};
    marks->loaded = {report[5].toDouble(), report[6].toDouble(), 0};
    return {p.wallMs, p.cpuMs, p.maxRssKiB};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wall and CPU milliseconds since the clock started, as "wall cpu".
QByteArray mark(const QElapsedTimer& clock) {
    return QByteArray::number(clock.nsecsElapsed() / 1e6, 'f', 1) + ' ' +
           QByteArray::number(ownCpuMs(), 'f', 1);
}

QElapsedTimer& sinceStart() {
    static QElapsedTimer clock;
    return clock;
}

// Marks when the search window first shows and last hides; once the player's window shows, waits for its
// lists, then says "loaded" and the marks on descriptor 3 and closes the window, as a user would.
class ChildUser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_shown.isEmpty() && qobject_cast<frmSearch*>(watched))
            m_shown = mark(sinceStart());
        if (event->type() == QEvent::Hide && qobject_cast<frmSearch*>(watched)) m_gone = mark(sinceStart());
        if (event->type() == QEvent::Show && !m_watching) {
            if (auto* window = qobject_cast<frmQuorvel*>(watched)) {
                m_watching = true;
                connect(
                    window, &frmQuorvel::listsReady, window, [this, window] { loaded(*window); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void loaded(frmQuorvel& window) {
        const QByteArray report = "loaded " + m_shown + ' ' + m_gone + ' ' + mark(sinceStart()) + '\n';
        if (m_shown.isEmpty() || m_gone.isEmpty() ||
            write(3, report.constData(), size_t(report.size())) != report.size())
            std::_Exit(1);
        close(3);
        window.close();  // the farewell, then App::endProcess ends the process
        std::_Exit(1);   // not reached: the player's end returned
    }

    QByteArray m_shown, m_gone;
    bool m_watching = false;
};

// The player as a user starts it, quorvel's own main (built into this benchmark as quorvelMain), c: without
// lists: the first-run search, the lists loaded; then its window is closed and the player ends itself.
int childMain(char** argv) {
    sinceStart().start();
    // The user's answers: OK to the search, OK to "Search complete".
    const Restore answers =
        StandIn::answerMessages([](const QString&, int) { return int(MessageBox::AnswerOk); });
    qAddPreRoutine([] { qApp->installEventFilter(new ChildUser(qApp)); });
    char* args[] = {argv[0], nullptr};
    int count = 1;
    quorvelMain(count, args);
    return 1;  // the player ended without its lists
}

template <typename T>
double medianOf(const std::vector<Times>& runs, T Times::*field) {
    std::vector<double> v;
    for (const Times& t : runs) v.push_back(double(t.*field));
    return median(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && QByteArray(argv[1]) == "--child") return childMain(argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: firstsearch_bench DIR [RUNS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    qputenv("DRIVE_C", QFile::encodeName(dir));
    // The program's own end stays linked, so that the child ends as the player does; a search here that
    // fails ends this process with it.
    const Restore answers =
        StandIn::answerMessages([](const QString&, int) { return int(MessageBox::AnswerOk); });

    QTemporaryDir out;
    const QByteArray o = quoted(out.path());
    const QByteArray command =
        "cd " + quoted(dir) + " && bfs . -mindepth 1 -name '.*' -prune -o -type f \\( " +
        anyOf(PictureFormat::searchPatterns()) + " -fprint " + o + "/p , " +
        anyOf(SoundFormat::searchPatterns()) + " -fprint " + o + "/s \\) && LC_ALL=C sort -f " + o +
        "/p | sed 's/$/\\r/' > " + o + "/pictures.txt && LC_ALL=C sort -f " + o + "/s | sed 's/$/\\r/' > " +
        o + "/sounds.txt && sync " + o + "/pictures.txt " + o + "/sounds.txt";

    std::vector<Times> whole, program, pipeline;
    std::vector<Marks> marks;
    bool same = true;
    qint64 pictures = 0, sounds = 0, pictureLines = 0, soundLines = 0, bfsPictureLines = 0, bfsSoundLines = 0;
    for (int i = 0; i < runs; ++i) {
        program.push_back(firstSearch());
        const QByteArray ownPictures = contents(dir + "/pictures.txt"),
                         ownSounds = contents(dir + "/sounds.txt");
        marks.emplace_back();
        whole.push_back(runPlayer(dir, &marks.back()));
        same = same && !ownPictures.isEmpty() && contents(dir + "/pictures.txt") == ownPictures &&
               contents(dir + "/sounds.txt") == ownSounds;
        pipeline.push_back(runPipeline(command));
        pictures = ownPictures.size();
        sounds = ownSounds.size();
        pictureLines = ownPictures.count('\n');
        soundLines = ownSounds.count('\n');
        bfsPictureLines = contents(out.filePath("pictures.txt")).count('\n');
        bfsSoundLines = contents(out.filePath("sounds.txt")).count('\n');
    }
    QFile::remove(dir + "/pictures.txt");
    QFile::remove(dir + "/sounds.txt");
    auto print = [](const char* what, const std::vector<Times>& runs) {
        std::printf("%-52s %8.0f %8.0f %8ld\n", what, medianOf(runs, &Times::wallMs),
                    medianOf(runs, &Times::cpuMs), long(medianOf(runs, &Times::maxRssKiB) / 1024));
    };
    std::printf("tree %s: %lld pictures, %lld sounds (%lld and %lld bytes); %d alternating runs, medians\n",
                qPrintable(dir), static_cast<long long>(pictureLines), static_cast<long long>(soundLines),
                static_cast<long long>(pictures), static_cast<long long>(sounds), runs);
    std::printf("%-52s %8s %8s %8s\n", "", "wall ms", "CPU ms", "max MB");
    print("whole player: start, first-run search, lists, end", whole);
    // Each part as the difference of two marks in the same run, the medians of those.
    auto part = [&](const char* what, auto from, auto to) {
        std::vector<double> wall, cpu;
        for (size_t i = 0; i < marks.size(); ++i) {
            const Times a = from(i), b = to(i);
            wall.push_back(b.wallMs - a.wallMs);
            cpu.push_back(b.cpuMs - a.cpuMs);
        }
        std::printf("  %-50s %8.0f %8.0f\n", what, median(wall), median(cpu));
    };
    auto start = [](size_t) { return Times{}; };
    auto shown = [&](size_t i) { return marks[i].shown; };
    auto gone = [&](size_t i) { return marks[i].gone; };
    auto loaded = [&](size_t i) { return marks[i].loaded; };
    auto end = [&](size_t i) { return whole[i]; };
    part("its main's start until the search window shows", start, shown);
    part("the search, until its window goes", shown, gone);
    part("the lists loaded", gone, loaded);
    part("its end, and its start before main (exec, libraries)", loaded, end);
    std::printf("%-52s %8.0f %8.0f\n", "first-run search alone, in this process",
                medianOf(program, &Times::wallMs), medianOf(program, &Times::cpuMs));
    print("one bfs walk | sort, both lists written and synced", pipeline);
    const double bw = medianOf(pipeline, &Times::wallMs), bc = medianOf(pipeline, &Times::cpuMs);
    std::printf(
        "ratio to the bfs walk: whole player wall %.2fx, CPU %.2fx; search alone wall %.2fx, CPU %.2fx\n",
        medianOf(whole, &Times::wallMs) / bw, medianOf(whole, &Times::cpuMs) / bc,
        medianOf(program, &Times::wallMs) / bw, medianOf(program, &Times::cpuMs) / bc);
    if (!same) std::printf("the whole player's lists DIFFER from the search's in this process\n");
    if (bfsPictureLines != pictureLines || bfsSoundLines != soundLines) {
        std::printf("the bfs walk's lists have %lld and %lld lines: COUNTS DIFFER\n",
                    static_cast<long long>(bfsPictureLines), static_cast<long long>(bfsSoundLines));
        same = false;
    }
    return same ? 0 : 1;
}
