// The player's first-run search over a whole drive against one bfs walk that writes the same two lists.
//
//   firstsearch_bench DIR [RUNS]
//
// Maps c: to DIR and runs the real search window (the picture search, then the sound search, both lists
// written), answering its boxes; the clock stops when the window has gone, both files written. Beside it, in
// alternating runs, the shell pipeline a user would write for the same two lists: one bfs walk that prints
// the pictures and the sounds to two files, each then sorted, given CR LF endings and synced, as the program
// writes its lists. Hidden folders are left out on both sides. Prints the medians of wall and CPU time (the
// window's whole process, its read-ahead thread included; every process of the pipeline) and their ratios.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "bench/benchutil.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/controls/pictureformat.h"
#include "platform/sound/soundformat.h"
#include "quorvel/frmsearch.h"
#include "standins.h"

namespace {

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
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
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (pid > 0 && wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "firstsearch_bench: the pipeline failed (status %d)\n", status);
    return {double(clock.nsecsElapsed()) / 1e6, msOf(usage.ru_utime) + msOf(usage.ru_stime)};
}

double medianOf(const std::vector<Times>& runs, double Times::*field) {
    std::vector<double> v;
    for (const Times& t : runs) v.push_back(t.*field);
    return median(v);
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
    const Restore answers =
        StandIn::answerMessages([](const QString&, int) { return int(MessageBox::AnswerOk); });
    const Restore ends = StandIn::countEnds([] {});

    QTemporaryDir out;
    const QByteArray o = quoted(out.path());
    const QByteArray command =
        "cd " + quoted(dir) + " && bfs . -mindepth 1 -name '.*' -prune -o -type f \\( " +
        anyOf(PictureFormat::searchPatterns()) + " -fprint " + o + "/p , " +
        anyOf(SoundFormat::searchPatterns()) + " -fprint " + o + "/s \\) && LC_ALL=C sort -f " + o +
        "/p | sed 's/$/\\r/' > " + o + "/pictures.txt && LC_ALL=C sort -f " + o + "/s | sed 's/$/\\r/' > " +
        o + "/sounds.txt && sync " + o + "/pictures.txt " + o + "/sounds.txt";

    std::vector<Times> program, pipeline;
    for (int i = 0; i < runs; ++i) {
        program.push_back(firstSearch());
        pipeline.push_back(runPipeline(command));
    }
    const qint64 pictures = QFile(dir + "/pictures.txt").size(), sounds = QFile(dir + "/sounds.txt").size();
    QFile::remove(dir + "/pictures.txt");
    QFile::remove(dir + "/sounds.txt");
    const double pw = medianOf(program, &Times::wallMs), pc = medianOf(program, &Times::cpuMs);
    const double bw = medianOf(pipeline, &Times::wallMs), bc = medianOf(pipeline, &Times::cpuMs);
    std::printf("first-run search, both lists written (%lld and %lld bytes): wall %.0f ms, CPU %.0f ms\n",
                static_cast<long long>(pictures), static_cast<long long>(sounds), pw, pc);
    std::printf("one bfs walk | sort, both lists written and synced:        wall %.0f ms, CPU %.0f ms\n", bw,
                bc);
    std::printf("ratio: wall %.2fx, CPU %.2fx (medians of %d alternating runs)\n", pw / bw, pc / bc, runs);
    return 0;
}
