#!/bin/sh
# Runs input_latency in its console window on an Xvfb display of its own and
# prints the latency from a synthetic pointer motion and a synthetic key
# stroke (XTest) to waitForEvent returning, against a plain Xlib client's
# XNextEvent in the same run. Goals, for both: median at most 2 ms, 99th
# percentile at most 5 ms.
# usage: input_latency.sh <path of input_latency>
set -eu
program=$1
. "$(dirname "$0")/xvfb.sh"
in_console INPUT_LATENCY_RESULT="$scratch/result" "$program" 2>/dev/null
awk '{
    printf "synthetic input (XTest) to the program having it, %d inputs each, on Xvfb:\n", $2
    split("pointer motion|key down or up", what, "|")
    for (i = 0; i < 2; i++) {
        f = 4 + 5 * i
        printf "%s:\n", what[i + 1]
        printf "  waitForEvent:  median %.3f ms, p99 %.3f ms (goals: at most 2 and 5)\n", $f, $(f + 1)
        printf "  Xlib XNextEvent (baseline): median %.3f ms, p99 %.3f ms\n", $(f + 2), $(f + 3)
        printf "  ratio waitForEvent / XNextEvent: median %.2f, p99 %.2f\n", $f / $(f + 2), $(f + 1) / $(f + 3)
    }
}' "$scratch/result"
