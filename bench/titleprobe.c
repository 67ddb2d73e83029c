// The title probe of bench/autoshow.sh:
//   titleprobe SECONDS -- PROGRAM ARGS...
// Starts the program, finds its window by _NET_WM_PID and reads, every 10 ms for SECONDS, one pixel of its
// stage (1000,500 into it, clear of the picture and the buttons) and its title. Each step paints the stage a
// new colour (the stage is green before the first), and the title, read 50 ms on, names the step's sound,
// which two steps in turn may share. Prints, in ms from the window's first sight, "step MS TICKS TITLE"
// at each step and "mark MS TICKS" 250 ms after each (the step drawn, the wait under way), TICKS being the
// program's CPU time so far in clock ticks (/proc/PID/stat); then ends the program.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sleeps until the clock reads at_ms, so the reads keep their 10 ms pace however long each takes.
static void nap_until(double at_ms) {
    const double left = at_ms - now_ms();
    if (left <= 0) return;
    struct timespec t = {(time_t)(left / 1e3), (long)((left - (time_t)(left / 1e3) * 1e3) * 1e6)};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

static long cpu_ticks(pid_t pid) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char* p = strrchr(buf, ')');  // the command's name may hold spaces
    unsigned long utime = 0, stime = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (long)(utime + stime);
}

static int quiet(Display* d, XErrorEvent* e) {
    (void)d, (void)e;
    return 0;
}

static Window find_window(Display* d, pid_t pid) {
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False),
               wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* list = NULL;
    Window found = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), clients, 0, 4096, False, XA_WINDOW, &type, &format, &n,
                           &after, &list) != Success)
        return 0;
    for (unsigned long i = 0; list && i < n && !found; ++i) {
        const Window w = ((Window*)list)[i];
        unsigned char* p = NULL;
        unsigned long m;
        if (XGetWindowProperty(d, w, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &m, &after, &p) ==
                Success &&
            p && format == 32 && *(unsigned long*)p == (unsigned long)pid)
            found = w;
        if (p) XFree(p);
    }
    if (list) XFree(list);
    return found;
}

static int read_title(Display* d, Window w, char* out, size_t size) {
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* p = NULL;
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &n, &after, &p) != Success || !p)
        return 0;
    snprintf(out, size, "%.*s", (int)n, (const char*)p);
    XFree(p);
    return 1;
}

static long pixel(Display* d, Window w) {
    XImage* image = XGetImage(d, w, 1000, 500, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const long value = (long)XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
}

int main(int argc, char** argv) {
    if (argc < 4 || strcmp(argv[2], "--") != 0) {
        fprintf(stderr, "usage: titleprobe SECONDS -- PROGRAM ARGS...\n");
        return 2;
    }
    const double seconds = atof(argv[1]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "titleprobe: no display\n");
        return 1;
    }
    XSetErrorHandler(quiet);
    pid_t pid;
    if (posix_spawnp(&pid, argv[3], NULL, NULL, argv + 3, environ) != 0) {
        fprintf(stderr, "titleprobe: cannot start %s\n", argv[3]);
        return 1;
    }
    Window w = 0;
    const double started = now_ms();
    while (!(w = find_window(d, pid)) && now_ms() - started < 10000) nap_until(now_ms() + 10);
    if (!w) {
        fprintf(stderr, "titleprobe: no window within 10 s\n");
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        return 1;
    }
    const double t0 = now_ms();
    char title[2048] = "";
    long colour = -1;
    int staged = 0;  // the stage's first green seen: each change after it is a step
    double step_at = -1, mark_at = -1;
    long step_ticks = 0;
    for (double at = t0; at - t0 < seconds * 1e3; at += 10) {
        nap_until(at);
        const double t = now_ms() - t0;
        const long seen = pixel(d, w);
        if (seen != colour && staged) step_at = t, step_ticks = cpu_ticks(pid);
        if (seen == 0x00FF00) staged = 1;
        colour = seen;
        // The step's sound may start after its paint: its title is taken 50 ms on.
        if (step_at >= 0 && t >= step_at + 50 && read_title(d, w, title, sizeof title)) {
            printf("step %.1f %ld %s\n", step_at, step_ticks, title);
            mark_at = step_at + 250;
            step_at = -1;
        }
        if (mark_at >= 0 && t >= mark_at) {
            printf("mark %.1f %ld\n", t, cpu_ticks(pid));
            mark_at = -1;
        }
        fflush(stdout);
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(d);
    return 0;
}
