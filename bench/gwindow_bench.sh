#!/bin/sh
# Runs gwindow_animation in its console window on an Xvfb display of its own
# and prints the frames per second, the longest stall of the main thread,
# its processor time per flush, the flushes that 100,000 repaints caused and
# the complete frames per second of a repaint() loop; then the time from
# start to first content of first_picture against a bare Qt program started
# the same way in the same run (the median of five starts each).
# usage: gwindow_bench.sh <gwindow_animation> <first_content> <first_picture> <bare_qt_window>
set -eu
program=$1 poller=$2 library=$3 bare=$4
. "$(dirname "$0")/xvfb.sh"
env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    ANIMATION_RESULT="$scratch/result" HOME="$scratch" "$program" 2>/dev/null
awk '{
    printf "animation (clear, 200 shapes, pause(16)) for 5 s on Xvfb:\n"
    printf "  frames drawn %.1f/s, shown %.1f/s (goal: 60; ratio shown/60 %.2f)\n", $2, $4, $4 / 60
    printf "  longest main-thread stall %.1f ms (goal: at most 16)\n", $6
    printf "  main-thread processor time per flush %.3f ms (goal: at most 0.5),\n", $8
    printf "  %.3f ms with the 1 ms timer that finds the stalls running\n", $10
    printf "100,000 repaint() calls in a row: %d flushes\n", $12
    printf "repaint() loop of whole frames for 3 s on Xvfb:\n"
    printf "  frames drawn %.0f/s, shown %.0f/s, main-thread time per flush %.3f ms\n", $14, $16, $18
    printf "  pictures read from the window: %d whole, %d torn\n", $20, $22
    printf "  complete frames shown %.0f/s (goal: every one, at least 500)\n", $16 * $20 / ($20 + $22)
}' "$scratch/result"

# five_starts program: five starts, one time in milliseconds a line.
five_starts() {
    for run in 1 2 3 4 5; do in_console "$poller" "$@"; done
}
median() { sort -n | sed -n 3p; }
ours=$(five_starts "$library" | median)
theirs=$(five_starts "$bare" | median)
awk -v ours="$ours" -v theirs="$theirs" 'BEGIN {
    printf "start to first content on Xvfb (median of 5):\n"
    printf "  library %.1f ms, bare Qt %.1f ms, ratio %.2f (goals: at most 80 ms, ratio 2)\n", ours, theirs, ours / theirs
}'
