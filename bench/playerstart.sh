#!/usr/bin/env bash
# The player's start to its first answered step on a real X window, side by side with feh showing the same
# picture:
#   bench/playerstart.sh [--runs N] [--busy N] [--build DIR]
#   --runs N     starts of each program per list size, alternating quorvel and feh (default 7)
#   --busy N     N busy loops run beside them (a loaded machine; default 0)
#   --build DIR  where quorvel was built (default: build)
# Starts Xvfb at 1920x1080x24 with openbox unless DISPLAY is set, and a private session bus unless one is.
# Each quorvel start reads a c:\pictures.txt naming one 300x200 pure blue picture and a c:\sounds.txt naming
# one sound, first one line each, then 100,000 lines each; its clock runs from just before the process starts
# until the picture's blue is on the screen. Right is pressed (by the probe, through the X server's test
# extension, as a keyboard types) once the player's green stage is on the screen, which fills the window only
# when the lists are loaded (a press before that answers with a step that has no picture), and again whenever
# a step answers without the picture (the stage takes another colour) or nothing answers within half a second,
# as a user presses again. feh starts with the same picture (then with a 100,000-line file list of it) and its
# clock stops when the same blue is on the screen. A small X probe, compiled here, starts each program and
# reads one pixel of the screen every 5 ms (the figures' resolution; a read's own time, which waits while the
# server is busy drawing, is printed), 150,100 into quorvel's window (inside both places the player draws the
# picture) and the middle of feh's (which centres it). Prints every run, the medians and quorvel's over feh's
# for each list size; for quorvel also when its window was first viewable, when its green stage was first on
# the screen and how many presses it took. With the one-line lists, in the same turns, the floor Qt itself
# sets: a Qt Widgets window that only paints itself green (bench/qtfloor), when it is first viewable and when
# its green is on the screen, and quorvel's picture over that green. Sound goes to SDL's dummy driver unless
# SDL_AUDIODRIVER is set. Installs what it needs with apt-get when missing. Exits 1 when a start fails (no
# window, or no picture, within 10 s) or a program does not end within 10 s of being closed.
set -u

usage() {
    echo "usage: $0 [--runs N] [--busy N] [--build DIR]" >&2
    exit 2
}
args=("$@")
RUNS=7 BUSY=0 BUILD=
while [ $# -gt 0 ]; do
    case $1 in
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift ;;
    --busy) [ $# -ge 2 ] || usage; BUSY=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $RUNS in '' | *[!0-9]* | 0) echo "playerstart: --runs takes a count of at least 1" >&2; exit 2 ;; esac
case $BUSY in '' | *[!0-9]*) echo "playerstart: --busy takes a count" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
PLAYER=${BUILD:-$repo/build}/quorvel/quorvel
FLOOR=${BUILD:-$repo/build}/bench/qtfloor
for built in "$PLAYER" "$FLOOR"; do
    [ -x "$built" ] || { echo "playerstart: $built is not built (cmake --build BUILD)" >&2; exit 1; }
done

need=()
command -v dbus-run-session >/dev/null || need+=(dbus dbus-bin)
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v feh >/dev/null || need+=(feh)
# A stand-in convert that only hands over to ImageMagick may come first on the PATH.
convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
command -v sox >/dev/null || need+=(sox)
command -v cc >/dev/null || need+=(gcc)
[ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -e /usr/include/X11/extensions/XTest.h ] || need+=(libxtst-dev)
if [ ${#need[@]} -gt 0 ]; then
    echo "playerstart: installing ${need[*]}" >&2
    sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >&2; }; then
        echo "playerstart: cannot install ${need[*]}" >&2
        exit 1
    fi
fi

# A desktop has a session bus. Without one the first start would launch one for the display and the others
# share it; a private one, which ends with this script, makes every start alike.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec 2> >(grep -v --line-buffered 'dbus-daemon' >&2)  # its chatter about limits it may not raise
    exec dbus-run-session -- bash "$0" "${args[@]}"
fi

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session playerstart

# The probe: starts the program itself, so that its clock starts just before the process does and it reaps
# the process when it ends (a process nobody waits for stays a zombie, still "there" to kill -0).
cat >"$work/probe.c" <<'EOF'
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
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {}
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
    fprintf(stderr, "usage: probe DX,DY|centre RRGGBB [--stage RRGGBB] [--key KEY] [--close KEY|kill] "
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
        if (!strcmp(argv[i], "--stage")) stage = strtoul(argv[++i], NULL, 16), has_stage = 1;
        else if (!strcmp(argv[i], "--key")) key = argv[++i];
        else if (!strcmp(argv[i], "--close")) close_with = argv[++i];
        else if (!strcmp(argv[i], "--every")) every = atof(argv[++i]);
        else if (!strcmp(argv[i], "--timeout")) timeout = atof(argv[++i]);
        else usage();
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
    const int rs = __builtin_ctzl(v->red_mask), gs = __builtin_ctzl(v->green_mask), bs = __builtin_ctzl(v->blue_mask);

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
            // (the stage takes another colour) or does not answer within half a second, as a user presses again.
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
EOF
PROBE=$work/probe
cc -O2 -o "$PROBE" "$work/probe.c" -lXtst -lX11 2>"$work/cc.log" ||
    { echo "playerstart: cannot build the probe" >&2; cat "$work/cc.log" >&2; exit 1; }

# Drives with one-line and 100,000-line lists of the same picture and sound, and feh's file lists of it.
mkdir -p "$work/one" "$work/many"
if ! { convert -size 300x200 xc:blue "$work/one/blue.bmp" &&
    sox -n -r 22050 -c 1 -b 16 "$work/one/ding.wav" synth 0.3 sine 440; }; then
    echo "playerstart: cannot make the drive's files" >&2
    exit 1
fi
cp "$work/one/blue.bmp" "$work/one/ding.wav" "$work/many/"
lines() { awk -v n="$1" -v line="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s\r\n", line }'; }
lines 1 "blue.bmp@c:\\" >"$work/one/pictures.txt"
lines 1 "ding.wav@c:\\" >"$work/one/sounds.txt"
lines 100000 "blue.bmp@c:\\" >"$work/many/pictures.txt"
lines 100000 "ding.wav@c:\\" >"$work/many/sounds.txt"
awk -v n=100000 -v p="$work/many/blue.bmp" 'BEGIN { for (i = 0; i < n; i++) print p }' >"$work/many/feh.txt"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    started+=($!)
done

# One start; prints the probe's line or fails the benchmark with what the program said.
start() {
    local label=$1 line
    shift
    if ! line=$("$PROBE" "$@" 2>"$work/probe.err"); then
        echo "playerstart: $label: $(grep '^probe:' "$work/probe.err" | head -1 | sed 's/^probe: //')" >&2
        grep -v '^probe:' "$work/probe.err" | tail -20 >&2
        exit 1
    fi
    echo "$line"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

echo "one pixel read every 5 ms; $BUSY busy loop(s) beside; $RUNS runs each, alternating; ms from the start"
for size in one many; do
    drive=$work/$size
    if [ "$size" = one ]; then
        label="one-line lists"
        feh_args=(--geometry 1920x1080+0+0 "$drive/blue.bmp")
    else
        label="100,000-line lists"
        feh_args=(--geometry 1920x1080+0+0 -f "$drive/feh.txt")
    fi
    echo "$label"
    : >"$work/q" && : >"$work/f" && : >"$work/b"
    for run in $(seq "$RUNS"); do
        q=$(DRIVE_C=$drive start "quorvel, $label, run $run" 150,100 0000FF --stage 00FF00 --key Right --close Escape \
            -- "$PLAYER") || exit 1
        f=$(start "feh, $label, run $run" centre 0000FF -- feh "${feh_args[@]}") || exit 1
        echo "$q" >>"$work/q" && echo "$f" >>"$work/f"
        floor=
        if [ "$size" = one ]; then
            # The floor in the same turn, so that a machine that drifts moves both alike.
            b=$(start "qtfloor, run $run" 150,100 00FF00 -- "$FLOOR") || exit 1
            echo "$b" >>"$work/b"
            floor="; bare Qt window: window $(field visible <<<"$b"), green $(field picture <<<"$b")"
        fi
        echo "  run $run  quorvel: window $(field visible <<<"$q"), stage $(field stage <<<"$q")," \
            "pressed $(field pressed <<<"$q") ($(field presses <<<"$q")x), picture $(field picture <<<"$q");" \
            "feh: picture $(field picture <<<"$f")$floor"
    done
    qv=$(field visible <"$work/q" | median) qs=$(field stage <"$work/q" | median)
    qp=$(field picture <"$work/q" | median) fp=$(field picture <"$work/f" | median)
    # "reads N read_ms MEAN LONGEST" from every run of both.
    reads=$(cat "$work/q" "$work/f" | awk '{ for (i = 1; i < NF; i++) if ($i == "reads") {
            n += $(i + 1); s += $(i + 1) * $(i + 3); if ($(i + 4) > m) m = $(i + 4) } }
        END { printf "%.2f ms mean, %.2f ms longest", s / n, m }')
    echo "  medians: quorvel window $qv, stage $qs, picture $qp; feh picture $fp;" \
        "quorvel/feh $(awk -v a="$qp" -v b="$fp" 'BEGIN { printf "%.2f", a / b }')x (a pixel read: $reads)"
    if [ "$size" = one ]; then
        # Qt's own floor: a Qt Widgets window that does nothing but paint itself green, timed the same way.
        bg=$(field picture <"$work/b" | median)
        echo "  bare Qt window (bench/qtfloor, painted green): window $(field visible <"$work/b" | median)," \
            "green $bg; quorvel's picture over its green $(awk -v a="$qp" -v b="$bg" 'BEGIN { printf "%.2f", a / b }')x"
    fi
done
