#!/bin/sh
# The scanner's benchmarks in one run:
#  1. tokenscanner_bench: the scanner with quillet's options over 50 MB of
#     JSON-like text, against a std::istream::get loop and 64 KiB block reads
#     (goal: at most half the get loop's time);
#  2. quillet in plain mode on 50 MB of integers, writing to a pipe, against
#     minimal_reader, which reads the same file with >> and writes each word
#     with std::endl (goal: at most 2 times its time). Best of three runs each.
# usage: bench/scanner.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build" default > /dev/null
build=$root/build/default

"$build/bench/tokenscanner_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN {
    srand(7); size = 0; line = ""
    while (size < 50 * 1024 * 1024) {
        n = int(rand() * 2147483647); if (rand() < 0.5) n = n % 100000
        line = line n " "
        if (length(line) > 70) { print line; size += length(line) + 1; line = "" }
    }
}' > "$work/marbet-data.txt"

# Best wall-clock seconds of three runs of a command in $work, output to a pipe.
best() {
    bestTime=""
    for run in 1 2 3; do
        start=$(date +%s.%N)
        (cd "$work" && NOCONSOLE= "$@" | cat > /dev/null)
        end=$(date +%s.%N)
        bestTime=$(echo "$start $end ${bestTime:-}" | awk '{ t = $2 - $1; if ($3 != "" && $3 < t) t = $3; print t }')
    done
    echo "$bestTime"
}

quillet=$(best "$build/quillet/quillet")
minimal=$(best "$build/bench/minimal_reader")
echo "$quillet $minimal" | awk '{
    printf "quillet, 50 MB of integers to a pipe: %.2f s\n", $1
    printf "minimal >> / std::endl program:       %.2f s\n", $2
    printf "quillet / minimal program: %.2fx (goal: at most 2.00x)\n", $1 / $2
}'
