# shellcheck shell=bash
# Sourced by the benchmarks that run a program on a real X window: x_session NAME makes a scratch folder
# ($work), ends whatever the script starts and records in $started when it exits, and, when no DISPLAY is
# set, starts Xvfb at 1920x1080 with openbox on the first free display.
x_session() {
    local name=$1 n
    work=$(mktemp -d "/tmp/$name.XXXXXX")
    started=()
    trap x_session_end EXIT
    trap 'exit 130' INT TERM
    [ -z "${DISPLAY:-}" ] || return 0
    n=90
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    started+=($!)
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
    [ -e /tmp/.X11-unix/X$n ] || { echo "$name: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$n
    openbox >"$work/openbox.log" 2>&1 &
    started+=($!)
    sleep 0.5
}

x_session_end() {
    local p
    for p in "${started[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${started[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}

# x_window TITLE_PATTERN: prints the id of the first window whose title matches, waiting up to 10 s for it to
# appear; prints nothing when none does.
x_window() {
    local wid="" _
    for _ in $(seq 200); do
        wid=$(xdotool search --name "$1" 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.05
    done
    echo "$wid"
}
