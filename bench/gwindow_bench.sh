#!/bin/sh
# Runs gwindow_animation in its console window on an Xvfb display of its own
# and prints the frames per second, the longest stall of the main thread,
# its processor time per flush and the flushes that 100,000 repaints caused.
# usage: gwindow_bench.sh <path of gwindow_animation>
set -eu
program=$1
scratch=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$scratch/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
display=":$(head -n 1 "$scratch/display")"
env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    ANIMATION_RESULT="$scratch/result" HOME="$scratch" "$program" 2>/dev/null
awk '{
    printf "animation (clear, 200 shapes, pause(16)) for 5 s on Xvfb:\n"
    printf "  frames drawn %.1f/s, shown %.1f/s (goal: 60; ratio shown/60 %.2f)\n", $2, $4, $4 / 60
    printf "  longest main-thread stall %.1f ms (goal: at most 16)\n", $6
    printf "  main-thread processor time per flush %.3f ms (goal: at most 1)\n", $8
    printf "100,000 repaint() calls in a row: %d flushes\n", $10
}' "$scratch/result"
