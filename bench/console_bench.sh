#!/bin/sh
# Runs console_flood in its console window on an Xvfb display of its own and,
# in the same run, with its standard output a pipe, and prints throughput,
# the longest event-loop stall, memory per byte of output and the ratios;
# then the time of 20 lines of error output in both.
# usage: console_bench.sh <path of console_flood>
set -eu
program=$1
. "$(dirname "$0")/xvfb.sh"
result="$scratch/result"
for kind in lines long many errors; do
    NOCONSOLE= FLOOD_KIND=$kind FLOOD_RESULT=$result "$program" 2>&1 | cat > /dev/null
    env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
        FLOOD_KIND=$kind FLOOD_RESULT="$result" HOME="$scratch" "$program"
done
awk '
    { mbs[$1 " " $2] = $6; secs[$1 " " $2] = $4 }
    $1 == "console" {
        stall[$2] = $8; perbyte[$2] = $10; peak[$2] = $12; tenth[$2] = $14; all[$2] = $16
    }
    END {
        for (k = 1; k <= 2; ++k) {
            kind = k == 1 ? "lines" : "long"
            what = kind == "lines" ? "10 MB in 200,000 lines" : "one 1 MiB line"
            printf "%s:\n", what
            printf "  pipe     %8.1f MB/s  (%.3f s)\n", mbs["pipe " kind], secs["pipe " kind]
            printf "  console  %8.1f MB/s  (%.3f s until the last byte is in the view)\n",
                mbs["console " kind], secs["console " kind]
            printf "  ratio console/pipe  %.3f\n", mbs["console " kind] / mbs["pipe " kind]
            printf "  longest event-loop stall  %.1f ms\n", stall[kind]
            printf "  memory  %.2f bytes per byte of output (peak resident %.0f MB)\n",
                perbyte[kind], peak[kind]
        }
        printf "100 MB in 2,000,000 lines:\n"
        printf "  pipe     %8.1f MB/s\n", mbs["pipe many"]
        printf "  console  %8.1f MB/s\n", mbs["console many"]
        printf "  resident memory after 200,000 lines  %.0f MB, after 2,000,000 lines  %.0f MB (%+.0f MB)\n",
            tenth["many"], all["many"], all["many"] - tenth["many"]
        printf "20 lines of four standard error writes each:\n"
        printf "  pipe     %8.3f ms\n", secs["pipe errors"] * 1000
        printf "  console  %8.3f ms  (until the last line is in the view)\n",
            secs["console errors"] * 1000
    }' "$result"
