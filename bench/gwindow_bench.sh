#!/bin/sh
# Runs gwindow_animation in its console window on an Xvfb display of its own
# (BENCH_DISPLAY names one, else any free one) and prints the frames per
# second, the longest stall of the main thread, its processor time per flush
# and the flushes that 100,000 repaints caused. Then, in seven rounds, the
# library's and a bare Qt program's loops side by side, as the X server sees
# them (frame_watch): whole frames drawn as fast as they can be, with a
# repaint after each (frames the server receives per second, and 25 random
# grabs of the window each: whole, torn or half-cleared), and the animation
# with pause(16) (processor time of the whole program per frame received);
# the ratios library / bare Qt of each round, fastest, median and slowest.
# Last, the time from start to first content of first_picture against a
# bare Qt program started the same way (the median of five starts each).
# usage: gwindow_bench.sh <build/default/bench>
set -eu
bin=$1
. "$(dirname "$0")/xvfb.sh"
env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    ANIMATION_RESULT="$scratch/result" HOME="$scratch" "$bin/gwindow_animation" 2>/dev/null
awk '{
    printf "animation (clear, 200 shapes, pause(16)) for 5 s on Xvfb:\n"
    printf "  frames drawn %.1f/s, shown %.1f/s (goal: 60; ratio shown/60 %.2f)\n", $2, $4, $4 / 60
    printf "  longest main-thread stall %.1f ms (goal: at most 16)\n", $6
    printf "  main-thread processor time per flush %.3f ms (goal: at most 0.5),\n", $8
    printf "  %.3f ms with the 1 ms timer that finds the stalls running\n", $10
    printf "100,000 repaint() calls in a row: %d flushes\n", $12
}' "$scratch/result"

# watch side mode: one line "side mode <frame_watch's line>" for 3 s of the
# loop of side (library or qt).
watch() {
    case $1 in library) program=$bin/frame_loop ;; qt) program=$bin/bare_qt_frames ;; esac
    echo "$1 $2 $(in_console FRAME_LOOP="$2" "$bin/frame_watch" 3 "$program" 2>/dev/null)"
}
for round in 1 2 3 4 5 6 7; do
    for mode in uncapped paced; do
        if [ $((round % 2)) -eq 1 ]; then
            watch library $mode; watch qt $mode
        else
            watch qt $mode; watch library $mode
        fi
    done
done >"$scratch/frames"
awk '
function sorted(list, n,    i, j, t) {
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
}
function spread(list, n) { sorted(list, n); return sprintf("%.2f / %.2f / %.2f", list[1], list[int((n + 1) / 2)], list[n]) }
function values(list, n,    i, out) {
    sorted(list, n); out = ""
    for (i = 1; i <= n; i++) out = out (i > 1 ? " " : "") sprintf(list[i] < 10 ? "%.3f" : "%.0f", list[i])
    return out
}
$3 != "frames-per-second" { print "no frames from: " $0; next }
{
    key = $1 " " $2; n = ++count[key]
    fps[key, n] = $4; cpu[key, n] = $12
    whole[$1] += ($2 == "uncapped") * $6; torn[$1] += ($2 == "uncapped") * $8; half[$1] += ($2 == "uncapped") * $10
}
END {
    rounds = count["library uncapped"]
    if (rounds == 0 || rounds != count["qt uncapped"] || rounds != count["library paced"] || rounds != count["qt paced"]) exit 1
    for (i = 1; i <= rounds; i++) {
        r[i] = fps["library uncapped", i] / fps["qt uncapped", i]
        c[i] = cpu["library paced", i] / cpu["qt paced", i]
        lf[i] = fps["library uncapped", i]; qf[i] = fps["qt uncapped", i]
        lc[i] = cpu["library paced", i]; qc[i] = cpu["qt paced", i]
        lu[i] = cpu["library uncapped", i]; qu[i] = cpu["qt uncapped", i]
    }
    printf "uncapped clear / fillRect / repaint() loop, 3 s each, %d rounds on Xvfb, as the X server receives it:\n", rounds
    printf "  frames per second, library: %s\n", values(lf, rounds)
    printf "  frames per second, bare Qt: %s\n", values(qf, rounds)
    printf "  ratio library / bare Qt (lowest / median / highest of the rounds): %s (goal: at least 0.9)\n", spread(r, rounds)
    printf "  processor ms per frame, library: %s; bare Qt: %s\n", values(lu, rounds), values(qu, rounds)
    printf "  25 grabs a round, library: %d whole, %d torn, %d half-cleared (goal: all whole)\n", whole["library"], torn["library"], half["library"]
    printf "  25 grabs a round, bare Qt: %d whole, %d torn, %d half-cleared\n", whole["qt"], torn["qt"], half["qt"]
    printf "animation (clear, 200 shapes, pause(16)), processor ms per frame received:\n"
    printf "  library: %s\n  bare Qt: %s\n", values(lc, rounds), values(qc, rounds)
    printf "  ratio library / bare Qt: %s (goal: at most 1.05)\n", spread(c, rounds)
}' "$scratch/frames"

# five_starts program: five starts, one time in milliseconds a line.
five_starts() {
    for run in 1 2 3 4 5; do in_console "$bin/first_content" "$@" 2>/dev/null; done
}
median() { sort -n | sed -n 3p; }
ours=$(five_starts "$bin/first_picture" | median)
theirs=$(five_starts "$bin/bare_qt_window" | median)
awk -v ours="$ours" -v theirs="$theirs" 'BEGIN {
    printf "start to first content on Xvfb (median of 5):\n"
    printf "  library %.1f ms, bare Qt %.1f ms, ratio %.2f (goals: at most 80 ms, ratio 2)\n", ours, theirs, ours / theirs
}'
