// The X probe the start benchmarks share (playerstart.sh, makerstart.sh), built by bench/xprobe.sh:
//   xprobe DX,DY|centre RRGGBB [--stage RRGGBB] [--key KEY] [--close KEY|kill] [--every MS] [--timeout MS]
//          -- PROGRAM ARGS...
// Starts the program itself, so that its clock starts just before the process does and it reaps the process
// when it ends (a process nobody waits for stays a zombie, still "there" to kill -0). It finds the program's
// window by _NET_WM_PID and reads one pixel of it (DX,DY into it, or its centre) every few milliseconds until
// that pixel is RRGGBB; with --stage, it presses KEY once the pixel is the stage colour, and again while the
// answer is not the colour wanted. Prints, in ms from its start, when the window was first viewable, the
// stage seen, the first press, the colour seen, the presses and its reads' own time.
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

static void nap_ms(double ms) {
    struct timespec t = {0, (long)(ms * 1e6)};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

static pid_t spawn(char** argv) {
    pid_t pid;
    return posix_spawnp(&pid, argv[0], NULL, NULL, argv, environ) == 0 ? pid : -1;
}

// Through the server's test extension, as a keyboard types: into the window that has the focus. Sent from
// here, not by starting xdotool, whose own start (tens of milliseconds) no user's key press has.
static int press(Display* d, const char* key) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key));
    if (!code) return 0;
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    return 1;
}

// The window may go between two requests.
static int quiet(Display* d, XErrorEvent* e) {
    (void)d, (void)e;
    return 0;
}

// A window the window manager manages, viewable, whose _NET_WM_PID is pid.
static Window find_window(Display* d, Window root, pid_t pid, Atom clients, Atom wm_pid) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* list = NULL;
    Window found = 0;
    if (XGetWindowProperty(d, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &n, &after, &list) !=
        Success)
        return 0;
    for (unsigned long i = 0; list && i < n && !found; ++i) {
        const Window w = ((Window*)list)[i];
        unsigned char* p = NULL;
        XWindowAttributes a;
        if (XGetWindowProperty(d, w, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &p) ==
                Success &&
            p && format == 32 && *(unsigned long*)p == (unsigned long)pid && XGetWindowAttributes(d, w, &a) &&
            a.map_state == IsViewable)
            found = w;
        if (p) XFree(p);
    }
    if (list) XFree(list);
    return found;
}

static void usage(void) {
    fprintf(stderr,
            "usage: xprobe DX,DY|centre RRGGBB [--stage RRGGBB] [--key KEY] [--close KEY|kill] "
            "[--every MS] [--timeout MS] -- PROGRAM ARGS...\n");
    exit(2);
}

int main(int argc, char** argv) {
    if (argc < 3) usage();
    const int centre = strcmp(argv[1], "centre") == 0;
    int dx = 0, dy = 0;
    if (!centre && sscanf(argv[1], "%d,%d", &dx, &dy) != 2) usage();
    const unsigned long want = strtoul(argv[2], NULL, 16);
    unsigned long stage = 0;
    int has_stage = 0;
    const char *key = NULL, *close_with = "kill";
    double every = 5, timeout = 10000;
    int i = 3;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc) usage();
        if (!strcmp(argv[i], "--stage"))
            stage = strtoul(argv[++i], NULL, 16), has_stage = 1;
        else if (!strcmp(argv[i], "--key"))
            key = argv[++i];
        else if (!strcmp(argv[i], "--close"))
            close_with = argv[++i];
        else if (!strcmp(argv[i], "--every"))
            every = atof(argv[++i]);
        else if (!strcmp(argv[i], "--timeout"))
            timeout = atof(argv[++i]);
        else
            usage();
    }
    if (i + 1 >= argc) usage();
    char** program = argv + i + 1;

    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(quiet);
    const Window root = DefaultRootWindow(d);
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    const Visual* v = DefaultVisual(d, DefaultScreen(d));
    const int rs = __builtin_ctzl(v->red_mask), gs = __builtin_ctzl(v->green_mask),
              bs = __builtin_ctzl(v->blue_mask);

    const double t0 = now_ms();
    pid_t pid = spawn(program);
    if (pid < 0) {
        fprintf(stderr, "probe: cannot start %s\n", program[0]);
        return 1;
    }

    Window win = 0;
    double visible = -1, staged = -1, shown = -1, pressed = -1, last_press = -1, read_sum = 0, read_max = 0;
    long reads = 0;
    int presses = 0;
    unsigned long at_press = 0;
    const char* failure = NULL;
    int status;
    for (;; nap_ms(every)) {
        const double t = now_ms() - t0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            failure = "the program ended before its picture showed";
            break;
        }
        if (!win) {
            win = find_window(d, root, pid, clients, wm_pid);
            if (!win) {
                if (t > timeout) {
                    failure = "no window within 10 s";
                    break;
                }
                continue;
            }
            visible = now_ms() - t0;
        }
        const double r0 = now_ms();
        int x = dx, y = dy, rx, ry;
        Window child;
        XWindowAttributes a;
        if (centre && XGetWindowAttributes(d, win, &a)) x = a.width / 2, y = a.height / 2;
        XImage* img = NULL;
        if (XTranslateCoordinates(d, win, root, x, y, &rx, &ry, &child))
            img = XGetImage(d, root, rx, ry, 1, 1, AllPlanes, ZPixmap);
        const double r1 = now_ms();
        read_sum += r1 - r0, ++reads;
        if (r1 - r0 > read_max) read_max = r1 - r0;
        if (img) {
            const unsigned long p = XGetPixel(img, 0, 0);
            XDestroyImage(img);
            const unsigned long rgb = ((p & v->red_mask) >> rs) << 16 | ((p & v->green_mask) >> gs) << 8 |
                                      ((p & v->blue_mask) >> bs);
            if (has_stage && staged < 0 && rgb == stage) staged = r1 - t0;
            if (rgb == want) {
                shown = r1 - t0;
                break;
            }
            // The key goes once the stage is on the screen, and again when a step answers without the picture
            // (the stage takes another colour) or does not answer within half a second, as a user presses
            // again.
            const int ready = !has_stage || staged >= 0;
            if (key && ready &&
                (presses == 0 || (rgb != stage && rgb != at_press) || r1 - t0 - last_press > 500)) {
                press(d, key);
                last_press = now_ms() - t0;
                if (!presses) pressed = last_press;
                ++presses;
                at_press = rgb;
            }
        }
        if (t - visible > timeout) {
            failure = has_stage && staged < 0 ? "the stage did not show within 10 s of the window"
                                              : "the picture did not show within 10 s of the window";
            break;
        }
    }
    if (failure)
        fprintf(stderr, "probe: %s\n", failure);
    else
        printf("visible %.1f stage %.1f pressed %.1f presses %d picture %.1f reads %ld read_ms %.2f %.2f\n",
               visible, staged, pressed, presses, shown, reads, reads ? read_sum / reads : 0, read_max);
    fflush(stdout);

    // Closed as asked and reaped; one that does not end within the time allowed is killed, and fails the run.
    if (pid > 0) {
        if (!win || strcmp(close_with, "kill") == 0 || !press(d, close_with)) kill(pid, SIGTERM);
        const double c0 = now_ms();
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (now_ms() - c0 > timeout) {
                fprintf(stderr, "probe: the program did not end within 10 s of being closed; killed\n");
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                if (!failure) failure = "close";
                break;
            }
            nap_ms(5);
        }
    }
    XCloseDisplay(d);
    return failure ? 1 : 0;
}
