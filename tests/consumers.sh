#!/bin/sh
# Builds programs against an installed copy of the library in <prefix>, the
# way its users do, and runs them in plain mode: examples/hello, the starter
# (as supportlib-new copies it, also reading a data file of its own in the
# terminal and in the console window), the graphics examples and the sound example
# with find_package; hello, the starter and a program with the console stubs
# with pkg-config (and the stubs with CMake); the version check of
# find_package; the installed headers, which leave <error.h> to the system,
# compile on their own and are only the public ones; and the failure place
# of a program built without a build type and of one built with pkg-config
# and -g.
# usage: consumers.sh <examples-dir> <prefix> <scratch-dir> <cxx-flags> <linker-flags>
set -eu
examples=$1 prefix=$2 scratch=$3 cxx_flags=$4 link_flags=$5
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "$*"; exit 1; }

# configure <source> <build> [cmake options...]
configure() {
    src=$1 build=$2
    shift 2
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" "$@" > "$build.log" 2>&1 \
        && cmake --build "$build" >> "$build.log" 2>&1 \
        || { cat "$build.log"; fail "building $src against $prefix failed"; }
}
# expect <what> <expected output> <actual output>
expect() {
    [ "$3" = "$2" ] || fail "$1 printed: $3
expected: $2"
}

hello_expected="What is your name? Hello, Ada!"
configure "$examples/hello" "$scratch/hello"
expect hello "$hello_expected" "$(printf 'Ada\n' | NOCONSOLE= "$scratch/hello/hello")"

starter_expected="Hello from your new program!
2 + 2 = 4"
# The starter, as supportlib-new copies it for a student whose home has
# spaces and letters beyond ASCII in its name, the program named after its
# folder.
home="$scratch/Lab Users/Jürgen Öğrenci"
mkdir -p "$home"
(cd "$home" && "$prefix/bin/supportlib-new" "first assignment") > "$scratch/new.log" \
    || { cat "$scratch/new.log"; fail "supportlib-new failed"; }
configure "$home/first assignment" "$home/first assignment/build"
expect "the starter" "$starter_expected" "$(NOCONSOLE= "$home/first assignment/build/first_assignment")"
for folder in images Sounds; do
    [ -f "$home/first assignment/build/$folder/README.txt" ] || fail "the starter's $folder folder is not beside the program"
done
! (cd "$home" && "$prefix/bin/supportlib-new" "first assignment") > /dev/null 2>&1 \
    || fail "supportlib-new made a project over an existing folder"

# A data file beside main.cpp, named in the starter's CMake file, is found
# in the terminal run from the project's folder and in the console window,
# which starts in the program's folder (started here from elsewhere).
project="$home/scores"
(cd "$home" && "$prefix/bin/supportlib-new" scores) > /dev/null
printf 'Ada 42\n' > "$project/scores.txt"
sed -i 's/^set(DATA_FILES)$/set(DATA_FILES scores.txt)/' "$project/CMakeLists.txt"
cat > "$project/main.cpp" <<'CPP'
#include <fstream>
#include <iostream>
#include <string>
int Main() {
    std::ifstream scores("scores.txt");
    std::string line;
    std::cout << (std::getline(scores, line) ? "read: " + line : std::string("no scores.txt"))
              << std::endl;
    return 0;
}
CPP
configure "$project" "$project/build"
expect "the data file in the terminal" "read: Ada 42" "$(cd "$project" && NOCONSOLE= build/scores)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" > /dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$scratch/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
transcript="$scratch/scores-transcript"
(cd "$scratch" && exec env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    DISPLAY=":$(head -n 1 "$scratch/display")" CONSOLE_TRANSCRIPT="$transcript" \
    HOME="$home" "$project/build/scores" > /dev/null 2>&1) &
console=$!
tries=0
until grep -q 'read: Ada 42' "$transcript" 2> /dev/null || [ $tries -ge 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
kill -TERM "$console" 2> /dev/null || true
wait "$console" || true
kill "$xvfb" 2> /dev/null || true
grep -q 'read: Ada 42' "$transcript" || { cat "$transcript"; fail "the console did not read the data file"; }

# The graphics examples, as one project; the text example draws its picture
# from the images folder that the build puts beside it.
configure "$examples" "$scratch/examples"
expect "the text example" "Poster drawn." \
    "$(cd "$scratch/examples" && env -u DISPLAY -u WAYLAND_DISPLAY NOCONSOLE= ./text)"

# The sound example plays the two sounds that its build wrote into Sounds/.
configure "$examples/sound" "$scratch/sound"
expect sound "Playing chime.wav
Playing buzz.wav
Done." "$(cd "$scratch/sound" && NOCONSOLE= ./sound 2>&1)"

# Without CMake, as the README shows: pkg-config finds the flags, headers by
# their plain names.
export PKG_CONFIG_PATH="$prefix/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig"
# pc_build <source> <program> [module]
pc_build() {
    # shellcheck disable=SC2046,SC2086
    c++ -g $cxx_flags "$1" $(pkg-config --cflags --libs "${3:-supportlib}") $link_flags -o "$2"
}
pc_build "$examples/hello/hello.cpp" "$scratch/hello-pc"
expect "hello built with pkg-config" "$hello_expected" "$(printf 'Ada\n' | NOCONSOLE= "$scratch/hello-pc")"
pc_build "$prefix/share/supportlib/starter/main.cpp" "$scratch/starter-pc"
expect "the starter built with pkg-config" "$starter_expected" "$(NOCONSOLE= "$scratch/starter-pc")"

# The console stubs take the place of the console module, whose globals
# (pointSize) are then not in the program at all.
mkdir -p "$scratch/stubs"
stubs_program="$scratch/stubs/stubs.cpp"
cat > "$stubs_program" <<'CPP'
#include <iostream>
#include "console.h"
int Main() {
    setConsoleSize(1000, 700);
    setConsoleFont("Courier-BOLD-18");
    std::cout << "settings ignored" << std::endl;
    return 0;
}
CPP
pc_build "$stubs_program" "$scratch/stubs-pc" supportlib-console-stubs
cat > "$scratch/stubs/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(stubs CXX)
find_package(supportlib REQUIRED)
add_executable(stubs "$stubs_program")
target_link_libraries(stubs PRIVATE supportlib::console-stubs)
CMAKE
configure "$scratch/stubs" "$scratch/stubs/build"
for program in "$scratch/stubs-pc" "$scratch/stubs/build/stubs"; do
    expect "$program" "settings ignored" "$(NOCONSOLE= "$program")"
    ! nm "$program" | grep -qw pointSize || fail "$program has the console module, not the stubs"
done

# find_package(supportlib 1.0) takes any 1.x, and no other major version.
mkdir -p "$scratch/version"
cat > "$scratch/version/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(version CXX)
find_package(supportlib ${WANTED} REQUIRED)
CMAKE
for wanted in 0.9 2.0; do
    log="$scratch/version/$wanted.log"
    ! cmake -S "$scratch/version" -B "$scratch/version/$wanted" -DWANTED=$wanted \
        -DCMAKE_PREFIX_PATH="$prefix" > "$log" 2>&1 \
        || fail "find_package(supportlib $wanted) accepted the installed version"
    grep -q "compatible with requested version \"$wanted\"" "$log" || { cat "$log"; fail "find_package(supportlib $wanted) failed for another reason"; }
done

mkdir -p "$scratch/include-check"
cat > "$scratch/include-check/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(include_check CXX)
find_package(supportlib REQUIRED)
add_executable(include_check check.cpp)
target_link_libraries(include_check PRIVATE supportlib::supportlib)
CMAKE
cat > "$scratch/include-check/check.cpp" <<'CPP'
#include <error.h>
#include "error.h"
#include <supportlib/strlib.h>
int Main() {
    (void)&error_at_line;  // from the system's <error.h>
    return stringToInteger("0");
}
CPP
configure "$scratch/include-check" "$scratch/include-check/build"

# Only what a program includes is installed: each installed header (with the
# template bodies and private members it pulls in from private/) compiles on
# its own, with nothing but the installed headers and the C++ library, and
# the internal ones (widgets, platform, frame) stay inside the library.
for header in "$prefix"/include/supportlib/*.h; do
    printf '#include "%s"\n' "$header" | c++ -std=c++17 -fsyntax-only -x c++ - \
        -iquote "$prefix/include/supportlib" -I "$prefix/include" \
        || fail "the installed header $header does not compile on its own"
done
for internal in ConsoleTextView.h crashreport.h records.h mainwrapper.h private/gplatform.h \
    private/gdrawingscopepriv.h; do
    [ ! -e "$prefix/include/supportlib/$internal" ] || fail "the internal header $internal is installed"
done

# A program built as the README shows, without a build type, knows its lines:
# its failure's place names them, and the installed headers' calls are left out.
mkdir -p "$scratch/place-check"
sed 's/include_check/place_check/g; s/check.cpp/place.cpp/' \
    "$scratch/include-check/CMakeLists.txt" > "$scratch/place-check/CMakeLists.txt"
cat > "$scratch/place-check/place.cpp" <<'CPP'
#include "vector.h"
int Main() {
    Vector<int> numbers;
    return numbers[2];
}
CPP
configure "$scratch/place-check" "$scratch/place-check/build"
pc_build "$scratch/place-check/place.cpp" "$scratch/place-check/place-pc"
for program in "$scratch/place-check/build/place_check" "$scratch/place-check/place-pc"; do
    expect "$program, failing" "Error: Selection index out of range
  at Main() (place.cpp:4)" "$(NOCONSOLE= ERROR_PLACE= "$program" 2>&1 || true)"
done
# Built for release, without line information: its own functions by name alone.
configure "$scratch/place-check" "$scratch/place-check/release" -DCMAKE_BUILD_TYPE=Release
expect "a failing program built for release" "Error: Selection index out of range
  at Main()" \
    "$(NOCONSOLE= ERROR_PLACE= "$scratch/place-check/release/place_check" 2>&1 || true)"
echo "programs built against $prefix with CMake and pkg-config"
