// What /usr/bin/time measures, for the benchmarks (runProcess in benchutil.h): proctime FD PROGRAM [ARGS...]
// Runs PROGRAM as its child, waits for it and writes one line on descriptor FD: the wall nanoseconds from
// the fork until the child was reaped, the user and the system microseconds of all its threads and of the
// children it waited for, its peak resident KiB and its wait status. A small process of its own: a child
// keeps as its peak the resident memory of the address space it was forked from (exec records it), so one
// forked from a benchmark that holds a large list would report that list as its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: proctime FD PROGRAM [ARGS...]\n");
        return 2;
    }
    const int out = std::atoi(argv[1]);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        close(out);
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    if (pid < 0) return 1;
    // What the child writes on stdout or descriptor 3 ends when the child's copies close, not this one's.
    close(STDOUT_FILENO);
    close(3);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long wallNs = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    const long long userUs = usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec;
    const long long systemUs = usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec;
    return dprintf(out, "%lld %lld %lld %ld %d\n", wallNs, userUs, systemUs, usage.ru_maxrss, status) > 0 ? 0
                                                                                                          : 1;
}
