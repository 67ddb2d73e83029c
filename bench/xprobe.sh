# shellcheck shell=bash
# Sourced by the start benchmarks after x_session: xprobe_build NAME compiles the pixel probe (bench/xprobe.c)
# into $work; probe LABEL ARGS... starts a program under it and prints its line, or fails the benchmark with
# what the program said; median and field read the probe's lines.
xprobe_build() {
    probe_name=$1
    PROBE=${work:?x_session makes it}/probe
    cc -O2 -o "$PROBE" "$(dirname "${BASH_SOURCE[0]}")/xprobe.c" -lXtst -lX11 2>"$work/cc.log" ||
        { echo "$probe_name: cannot build the probe" >&2; cat "$work/cc.log" >&2; exit 1; }
}

probe() {
    local label=$1 line
    shift
    if ! line=$("$PROBE" "$@" 2>"$work/probe.err"); then
        echo "$probe_name: $label: $(grep '^probe:' "$work/probe.err" | head -1 | sed 's/^probe: //')" >&2
        grep -v '^probe:' "$work/probe.err" | tail -20 >&2
        exit 1
    fi
    echo "$line"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
