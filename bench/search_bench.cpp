// Times the list maker's folder search against find plus sort: search_bench DIR PATTERN [--dump FILE]
// Maps c: to DIR, runs the real main window offscreen from "c:\", presses Search and waits for it to end.
// Each is run three times, alternating, and the medians compared: a shared machine's noise hits both alike.
#include "bench/benchutil.h"
#include "corvanta/frmcorvanta.h"
#include "platform/app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

namespace {


// find and sort listing what the search lists: regular files (or links to them) matching without regard to
// case, hidden folders and files left out.
struct Reference {
    qint64 ms;
    long lines;
};

Reference findAndSort(const QString& dir, const QString& pattern) {
    QStringList args{dir, "-mindepth", "1", "-name", ".*", "-prune", "-o", "(", "-type", "f", "-o", "-xtype", "f", ")",
                     "("};
    const QStringList parts = pattern.split(';', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) args << "-o";
        args << "-iname" << parts[i].trimmed();
    }
    args << ")" << "-print";
    QProcess find, sort;
    find.setStandardOutputProcess(&sort);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    sort.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    find.start("find", args);
    sort.start("sort", {});
    find.waitForFinished(-1);
    sort.waitForFinished(-1);
    const qint64 ms = clock.elapsed();
    return {ms, static_cast<long>(sort.readAllStandardOutput().count('\n'))};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_bench DIR PATTERN [--dump FILE]\n");
        return 2;
    }
    const QByteArray dir = argv[1];
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    const QString dump = argc > 4 && QByteArray(argv[3]) == "--dump" ? QString::fromLocal8Bit(argv[4]) : QString();
    qputenv("DRIVE_C", dir);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");

    QApplication app(argc, argv);
    frmCorvanta window;
    window.start();
    QCoreApplication::processEvents();
    if (!window.Dir1->setPath("c:\\")) {
        std::fprintf(stderr, "cannot open %s\n", dir.constData());
        return 1;
    }
    window.Text1->setText(pattern);
    QCoreApplication::processEvents();
    const long emptyKiB = residentKiB();

    constexpr int kRuns = 3;
    std::vector<qint64> searchRuns, referenceRuns;
    long fullKiB = 0;
    App::YieldStats yields;
    Reference reference{};
    for (int run = 0; run < kRuns; ++run) {
        // Both boxes back at the top: a second search would otherwise start from where the first ended.
        window.Dir1->setPath("c:\\");
        window.File1->setPath("c:\\");
        App::resetYieldStats();
        QElapsedTimer clock;
        clock.start();
        window.btnSearch->click();  // returns when the search has ended
        searchRuns.push_back(clock.elapsed());
        if (window.btnSearch->caption() != "Search") {
            std::fprintf(stderr, "search did not end\n");
            return 1;
        }
        if (run == 0) fullKiB = residentKiB();
        const App::YieldStats these = App::yieldStats();
        if (these.longestGapNs > yields.longestGapNs) yields = these;
        reference = findAndSort(QString::fromLocal8Bit(dir), pattern);
        referenceRuns.push_back(reference.ms);
    }
    std::sort(searchRuns.begin(), searchRuns.end());
    std::sort(referenceRuns.begin(), referenceRuns.end());
    const qint64 searchMs = searchRuns[kRuns / 2];
    reference.ms = referenceRuns[kRuns / 2];

    qint64 textBytes = 0;
    window.List1->items().forEach([&](QByteArrayView utf8) { textBytes += utf8.size(); });
    if (!dump.isEmpty()) {
        QFile out(dump);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        window.List1->items().forEach([&](QByteArrayView utf8) {
            out.write(utf8.data(), utf8.size());
            out.write("\n", 1);
        });
    }

    std::printf("entries            %d (find: %ld)\n", window.List1->count(), reference.lines);
    std::printf("search             %lld ms (median of %lld, %lld, %lld)\n", static_cast<long long>(searchMs),
                static_cast<long long>(searchRuns[0]), static_cast<long long>(searchRuns[1]),
                static_cast<long long>(searchRuns[2]));
    std::printf("find + sort        %lld ms (median of %lld, %lld, %lld)\n", static_cast<long long>(reference.ms),
                static_cast<long long>(referenceRuns[0]), static_cast<long long>(referenceRuns[1]),
                static_cast<long long>(referenceRuns[2]));
    std::printf("ratio              %.2f\n", reference.ms > 0 ? double(searchMs) / double(reference.ms) : 0.0);
    std::printf("yields             %lld calls, %lld event passes, longest gap %.1f ms\n",
                static_cast<long long>(yields.calls), static_cast<long long>(yields.passes),
                yields.longestGapNs / 1e6);
    std::printf("memory (1st run)    %ld KiB more for %lld KiB of entry text (%.2fx)\n", fullKiB - emptyKiB,
                static_cast<long long>(textBytes / 1024), textBytes > 0 ? (fullKiB - emptyKiB) * 1024.0 / textBytes : 0.0);
    return 0;
}
