#!/bin/sh
# Script time: an animation of 240 frames of pause(16) (the tests' events
# program, EVENTS_ACTION=frames) in the terminal under a script that begins
# with "clock script", against the same animation in real time; each run 5
# times, the medians compared (goal: script time at most 5 % of real time).
# Then a grader's 200 runs of it side by side under script time, each with
# a snapshot after frame 50 and one at the end: the wall time of all 200,
# and whether every run gave the same two pictures.
# usage: bench/scripttime.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build" default > /dev/null
program=$root/build/default/tests/events_program
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'clock script\n' > "$work/clock.txt"
printf 'clock script\nwait 800\nsnapshot at50.png\n' > "$work/grader.txt"

# Nanoseconds of one run of the animation; $1 is the script, or "" for none.
once() {
    start=$(date +%s%N)
    (cd "$work" && GWINDOW_EVENTS=$1 NOCONSOLE= EVENTS_ACTION=frames "$program" > /dev/null)
    end=$(date +%s%N)
    echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
real=$(for run in 1 2 3 4 5; do once ""; done | median)
scripted=$(for run in 1 2 3 4 5; do once clock.txt; done | median)
awk -v real="$real" -v scripted="$scripted" 'BEGIN {
    printf "240 frames of pause(16)      median ms\n"
    printf "real time                   %10.1f\n", real / 1e6
    printf "script time                 %10.1f\n", scripted / 1e6
    printf "ratio                       %10.4f  goal 0.05\n", scripted / real
}'

for run in $(seq 200); do
    mkdir "$work/$run"
    cp "$work/grader.txt" "$work/$run/script.txt"
done
start=$(date +%s%N)
for run in $(seq 200); do
    (cd "$work/$run" && GWINDOW_EVENTS=script.txt GWINDOW_SNAPSHOT=end.png NOCONSOLE= \
        EVENTS_ACTION=frames "$program" > /dev/null) &
done
wait
end=$(date +%s%N)
same=yes
for run in $(seq 200); do
    cmp -s "$work/1/at50.png" "$work/$run/at50.png" || same=no
    cmp -s "$work/1/end.png" "$work/$run/end.png" || same=no
done
echo "200 grader runs side by side under script time: $(((end - start) / 1000000)) ms wall," \
    "every picture identical: $same"
