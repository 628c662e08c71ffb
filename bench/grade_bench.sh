#!/bin/sh
# The class grader on a class of copies of the paint example, graded with the
# paint script, against the same work done by a plain shell loop under
# xargs -P: each copy built with pkg-config, run with the script under
# timeout, its pictures compared with cmp and its output with diff. Both
# use one worker per processor; prints the wall time of each, their ratio
# (goal: at most 1.2, with the grader's report written) and the grader's
# peak memory. It builds and installs the library into a scratch prefix first.
# usage: bench/grade_bench.sh [copies]   (default 200)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
copies=${1:-200}
jobs=$(nproc)
"$root/scripts/build" default > /dev/null
work=$(mktemp -d)
chmod 755 "$work"  # the grader's sandbox users read the installed library
trap 'rm -rf "$work"' EXIT
cmake --install "$root/build/default" --prefix "$work/prefix" > /dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name supportlib.pc)")
export PKG_CONFIG_PATH

mkdir "$work/class"
for i in $(seq "$copies"); do cp "$root/examples/paint/paint.cpp" "$work/class/student$i.cpp"; done
cp "$root/examples/paint/strokes.txt" "$work/strokes.txt"
cat > "$work/tests.txt" <<TESTS
test strokes
  script strokes.txt
  timeout 20
TESTS

# Seconds since the epoch, with nanoseconds.
now() { date +%s.%N; }

start=$(now)
/usr/bin/time -f "%M" -o "$work/grader-memory" "$root/build/default/tools/grade/supportlib-grade" -j "$jobs" \
    -o "$work/grades" "$work/class/student1.cpp" "$work/tests.txt" "$work/class" > /dev/null
grader=$(awk "BEGIN { print $(now) - $start }")
passed=$(grep -c '"status": "passed"' "$work/grades/results.json" || true)

# The loop: the reference once, then each copy in a folder of its own.
cat > "$work/one.sh" <<'ONE'
#!/bin/sh
# usage: one.sh <work> <source>
set -eu
work=$1 source=$2
folder=$work/loop/$(basename "$source" .cpp)
mkdir -p "$folder"
cd "$folder"
c++ -std=c++17 -g -O1 -o program "$source" $(pkg-config --cflags --libs supportlib) 2> build.log
cp "$work/strokes.txt" events.txt
env -u DISPLAY -u WAYLAND_DISPLAY GWINDOW_EVENTS=events.txt GWINDOW_SNAPSHOT=final.png \
    timeout 20 ./program > stdout.txt 2> stderr.txt < /dev/null || true
for picture in final.png black-stroke.png red-pen.png; do
    cmp -s "$picture" "$work/loop/reference/$picture" || echo "$source: $picture differs"
done
diff -q stdout.txt "$work/loop/reference/stdout.txt" > /dev/null || echo "$source: output differs"
ONE
chmod +x "$work/one.sh"
start=$(now)
mkdir -p "$work/loop/reference"
(cd "$work/loop/reference" && c++ -std=c++17 -g -O1 -o program "$work/class/student1.cpp" \
    $(pkg-config --cflags --libs supportlib) && cp "$work/strokes.txt" events.txt &&
    env -u DISPLAY -u WAYLAND_DISPLAY GWINDOW_EVENTS=events.txt GWINDOW_SNAPSHOT=final.png \
        timeout 20 ./program > stdout.txt 2> stderr.txt < /dev/null)
ls "$work"/class/*.cpp | xargs -P "$jobs" -n 1 "$work/one.sh" "$work" > "$work/loop-differences"
loop=$(awk "BEGIN { print $(now) - $start }")

printf 'grader   %d copies, %d passed, -j %d: %.1f s, peak memory %d KiB\n' \
    "$copies" "$passed" "$jobs" "$grader" "$(cat "$work/grader-memory")"
printf 'xargs -P loop, %d differences: %.1f s\n' "$(wc -l < "$work/loop-differences")" "$loop"
awk "BEGIN { printf \"ratio grader / loop: %.2f (goal: at most 1.2)\\n\", $grader / $loop }"
