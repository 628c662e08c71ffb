#!/bin/sh
# Runs mouse_latency in its console window on an Xvfb display of its own and
# prints the latency from a synthetic pointer motion (XTest) to waitForEvent
# returning, against a plain Xlib client's XNextEvent in the same run.
# Goals: median at most 2 ms, 99th percentile at most 5 ms.
# usage: mouse_latency.sh <path of mouse_latency>
set -eu
program=$1
. "$(dirname "$0")/xvfb.sh"
in_console MOUSE_LATENCY_RESULT="$scratch/result" "$program" 2>/dev/null
awk '{
    printf "pointer motion (XTest) to the program having it, %d motions each, on Xvfb:\n", $2
    printf "  waitForEvent:  median %.3f ms, p99 %.3f ms (goals: at most 2 and 5)\n", $4, $5
    printf "  Xlib XNextEvent (baseline): median %.3f ms, p99 %.3f ms\n", $7, $8
    printf "  ratio waitForEvent / XNextEvent: median %.2f, p99 %.2f\n", $4 / $7, $5 / $8
}' "$scratch/result"
