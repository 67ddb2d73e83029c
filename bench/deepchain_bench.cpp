// Both searches over one chain of nested folders, against find on the same tree:
//   deepchain_bench [--depth N] [--name NAME] [--dir DIR] [--limit SECONDS] [--keep]
//   --depth N       folders in the chain (default 30000)
//   --name NAME     the name of every folder in it (default "deepfolder", 10 characters)
//   --dir DIR       make the chain in DIR (which must be empty or missing); default a new folder in /tmp
//   --limit SECONDS give up on a search still running after this long (default 600): its time and memory so
//                   far are printed and the program ends
//   --keep          leave the tree behind
// The chain's path is far longer than PATH_MAX, so it is made and removed a folder at a time with the *at
// calls. A song (.wav), a picture (.bmp) and a text file sit at depths 1, N/4, N/2, 3N/4 and N. Maps c: to
// the tree's top, then runs the list maker's search for "*.wav" (its window offscreen at 1920x1080) and the
// player's first-run search ("*.bmp", then "*.wav", both lists written), each with its wall time, peak
// resident memory (the process's peak is reset before each) and entries found; then find -name on the same
// tree, once per pattern, and the ratios.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchutil.h"
#include "corvanta/frmcorvanta.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "quorvel/frmsearch.h"
#include "standins.h"

extern char** environ;

namespace {

// The depths (1 = the top folder's child) that hold the files.
std::set<int> fileDepths(int depth) {
    std::set<int> at;
    for (int quarter = 0; quarter <= 4; ++quarter) at.insert(std::max(1, depth * quarter / 4));
    return at;
}

bool writeFile(int folder, const std::string& name) {
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write(fd, "x", 1) == 1;
    return close(fd) == 0 && ok;
}

// Makes the chain below top, a folder at a time: no call ever gets a path longer than one name.
bool makeChain(const std::string& top, int depth, const std::string& name) {
    if (mkdir(top.c_str(), 0755) != 0 && errno != EEXIST) return false;
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return false;
    const std::set<int> withFiles = fileDepths(depth);
    for (int level = 1; level <= depth; ++level) {
        if (mkdirat(at, name.c_str(), 0755) != 0) {
            close(at);
            return false;
        }
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        if (next < 0) return false;
        at = next;
        if (withFiles.count(level)) {
            const std::string n = std::to_string(level);
            if (!writeFile(at, "song" + n + ".wav") || !writeFile(at, "picture" + n + ".bmp") ||
                !writeFile(at, "notes" + n + ".txt")) {
                close(at);
                return false;
            }
        }
    }
    close(at);
    return true;
}

// Empties the open folder of everything but subfolders.
void removeFiles(int folder) {
    const int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (e->d_type != DT_DIR) names.push_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& n : names) unlinkat(folder, n.c_str(), 0);
}

// Removes the chain from the bottom up, a folder at a time.
void removeChain(const std::string& top, const std::string& name) {
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return;
    int levels = 0;
    for (;;) {
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) break;
        close(at);
        at = next;
        ++levels;
    }
    for (; levels > 0; --levels) {
        removeFiles(at);
        const int parent = openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        if (parent < 0) return;
        at = parent;
        unlinkat(at, name.c_str(), AT_REMOVEDIR);
    }
    removeFiles(at);
    close(at);
    rmdir(top.c_str());
}

// Gives up on a search that runs past the limit: prints what it cost so far and ends the program, since a
// search deep in a chain cannot be stopped from outside without waiting for it to climb back out.
class Watchdog {
public:
    explicit Watchdog(double limitS) : m_limitS(limitS) {
        m_thread = std::thread([this] { run(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void begin(const char* what) {
        std::lock_guard lock(m_mutex);
        m_what = what;
        m_started = std::chrono::steady_clock::now();
        m_running = true;
        m_wake.notify_all();
    }
    void end() {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_wake.notify_all();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_wake.wait(lock);
                continue;
            }
            const auto until = m_started + std::chrono::duration<double>(m_limitS);
            if (m_wake.wait_until(lock, until) == std::cv_status::timeout && m_running) {
                std::printf("%-34s STOPPED after %.0f s, still running; peak RSS so far %ld MiB\n", m_what,
                            m_limitS, peakKiB() / 1024);
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }

    double m_limitS;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    const char* m_what = "";
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_quit = false;
};

// The process's peak resident memory starts again from what it holds now.
void resetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return;
    std::fputs("5", f);
    std::fclose(f);
}

struct Result {
    double ms = 0;
    long peakKiB = 0;
    long entries = 0;
};

Result listMakerSearch(Watchdog& watchdog) {
    frmCorvanta window;
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    window.Dir1->setPath(QStringLiteral("c:\\"));
    window.Text1->setText(QStringLiteral("*.wav"));
    QCoreApplication::processEvents();
    resetPeak();
    watchdog.begin("list maker search (*.wav)");
    QElapsedTimer clock;
    clock.start();
    window.btnSearch->click();  // returns when the search has ended
    window.List1->catchUp();
    window.List1->viewport()->repaint();
    Result r;
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    watchdog.end();
    r.peakKiB = peakKiB();
    r.entries = window.List1->count();
    return r;
}

long countLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    long lines = 0;
    while (!file.atEnd()) {
        if (!file.readLine().trimmed().isEmpty()) ++lines;
    }
    return lines;
}

Result firstRunSearch(Watchdog& watchdog, const QString& top) {
    resetPeak();
    watchdog.begin("first-run search (*.bmp, *.wav)");
    QElapsedTimer clock;
    clock.start();
    {
        frmSearch search;
        search.exec();
    }
    Result r;
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    watchdog.end();
    r.peakKiB = peakKiB();
    r.entries = countLines(top + "/pictures.txt") + countLines(top + "/sounds.txt");
    QFile::remove(top + "/pictures.txt");
    QFile::remove(top + "/sounds.txt");
    return r;
}

// find DIR -name PATTERN, its output counted, and its wall time. (Its memory is not told: a child's peak as
// the kernel counts it starts from this process's own at the fork.)
Result runFind(const std::string& top, const char* pattern) {
    char outName[] = "/tmp/deepchain_find_XXXXXX";
    const int out = mkstemp(outName);
    if (out < 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    std::vector<std::string> args{"find", top, "-name", pattern};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Result r;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.ms = double(clock.nsecsElapsed()) / 1e6;
        lseek(out, 0, SEEK_SET);
        char buffer[1 << 16];
        for (ssize_t got; (got = read(out, buffer, sizeof buffer)) > 0;)
            r.entries += std::count(buffer, buffer + got, '\n');
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    unlink(outName);
    return r;
}

void print(const char* what, const Result& r, long expected) {
    const std::string peak = r.peakKiB > 0 ? std::to_string(r.peakKiB / 1024) + " MiB peak" : "";
    std::printf("%-34s %9.0f ms %14s %6ld entries%s\n", what, r.ms, peak.c_str(), r.entries,
                r.entries == expected ? "" : "  WRONG COUNT");
}

}  // namespace

int main(int argc, char** argv) {
    int depth = 30000;
    std::string name = "deepfolder", top;
    double limitS = 600;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--depth" && i + 1 < argc) {
            depth = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (arg == "--dir" && i + 1 < argc) {
            top = argv[++i];
        } else if (arg == "--limit" && i + 1 < argc) {
            limitS = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: deepchain_bench [--depth N] [--name NAME] [--dir DIR] [--limit SECONDS] "
                         "[--keep]\n");
            return 2;
        }
    }
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        std::fprintf(stderr, "deepchain_bench: the folder name must be a plain, visible name\n");
        return 2;
    }
    if (top.empty()) {
        char made[] = "/tmp/deepchain_XXXXXX";
        if (!mkdtemp(made)) {
            std::perror("deepchain_bench: mkdtemp");
            return 1;
        }
        top = made;
    }
    QElapsedTimer making;
    making.start();
    if (!makeChain(top, depth, name)) {
        std::fprintf(stderr, "deepchain_bench: cannot make the chain in %s: %s\n", top.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const long places = long(fileDepths(depth).size());
    std::printf(
        "chain of %d folders named \"%s\" in %s (%lld ms to make), files at %ld depths; path %ld "
        "bytes deep\n",
        depth, name.c_str(), top.c_str(), (long long)making.elapsed(), places,
        long(depth) * long(name.size() + 1));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("DRIVE_C", QByteArray::fromStdString(top));
    QApplication app(argc, argv);
    const Restore answers =
        StandIn::answerMessages([](const QString&, int) { return int(MessageBox::AnswerOk); });
    const Restore ends = StandIn::countEnds([] {});
    std::printf("resident before the searches: %ld MiB\n", residentKiB() / 1024);
    std::fflush(stdout);

    Watchdog watchdog(limitS);
    const Result maker = listMakerSearch(watchdog);
    print("list maker search (*.wav)", maker, places);
    std::fflush(stdout);
    const Result first = firstRunSearch(watchdog, QString::fromStdString(top));
    print("first-run search (*.bmp, *.wav)", first, 2 * places);
    std::fflush(stdout);

    const Result findWav = runFind(top, "*.wav");
    const Result findBmp = runFind(top, "*.bmp");
    print("find -name '*.wav'", findWav, places);
    print("find -name '*.bmp'", findBmp, places);
    std::printf("ratio list maker / find *.wav:             %.1f\n", maker.ms / std::max(0.001, findWav.ms));
    std::printf("ratio first-run / (find *.bmp + find *.wav): %.1f\n",
                first.ms / std::max(0.001, findWav.ms + findBmp.ms));

    if (!keep) removeChain(top, name);
    const bool right = maker.entries == places && first.entries == 2 * places;
    return right ? 0 : 1;
}
