#!/bin/sh
# The start-up of quillet in plain mode on a one-token data file: this tree's
# build against a build of an earlier revision (default: the last one before
# the failure place was recorded), each run 300 times, alternating. Prints
# the mean and the median of each and their ratio (goal: within noise, 1.05).
# usage: bench/startup.sh [revision]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build" default > /dev/null
ours=$root/build/default/quillet/quillet
added=$(git -C "$root" log --diff-filter=A --format=%H -1 -- supportlib/stacktrace.cpp)
revision=${1:-$added^}

work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/source" > /dev/null 2>&1; rm -rf "$work"' EXIT
git -C "$root" worktree add --detach "$work/source" "$revision" > /dev/null 2>&1
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUPPORTLIB_TESTS=OFF -DSUPPORTLIB_BENCHMARKS=OFF > /dev/null
cmake --build "$work/build" --target quillet > /dev/null
theirs=$work/build/quillet/quillet
echo 42 > "$work/marbet-data.txt"

# Nanoseconds of one run of a program in $work, its output discarded.
once() {
    start=$(date +%s%N)
    (cd "$work" && NOCONSOLE= "$1" > /dev/null)
    end=$(date +%s%N)
    echo $((end - start))
}
for run in $(seq 300); do
    echo "ours $(once "$ours")"
    echo "theirs $(once "$theirs")"
done | awk '
    { times[$1, ++count[$1]] = $2 }
    function median(side,   n, i, j, t, sorted) {
        n = count[side]
        for (i = 1; i <= n; i++) sorted[i] = times[side, i]
        for (i = 2; i <= n; i++) {
            t = sorted[i]
            for (j = i - 1; j >= 1 && sorted[j] > t; j--) sorted[j + 1] = sorted[j]
            sorted[j + 1] = t
        }
        return sorted[int((n + 1) / 2)]
    }
    function mean(side,   i, sum) {
        for (i = 1; i <= count[side]; i++) sum += times[side, i]
        return sum / count[side]
    }
    END {
        printf "quillet start-up, plain mode   mean ms  median ms\n"
        printf "this tree                     %8.2f  %9.2f\n", mean("ours") / 1e6, median("ours") / 1e6
        printf "before (%s)            %8.2f  %9.2f\n", "'"$(git -C "$root" rev-parse --short "$revision")"'", mean("theirs") / 1e6, median("theirs") / 1e6
        printf "ratio (median)                %8.3f  goal 1.05\n", median("ours") / median("theirs")
    }'
