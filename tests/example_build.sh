#!/bin/sh
# Installs the library from a build tree into a scratch prefix, builds the
# example programs against it with find_package, and runs them in plain mode.
# Also checks that the installed headers leave <error.h> to the system.
# usage: example_build.sh <source-dir> <build-dir> <scratch-dir> <cxx-flags> <linker-flags>
set -eu
source_dir=$1 build_dir=$2 scratch=$3 cxx_flags=$4 link_flags=$5
rm -rf "$scratch"
mkdir -p "$scratch/include-check"
cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
configure() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" \
        -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" > /dev/null
    cmake --build "$2" > /dev/null
}
configure "$source_dir/examples/hello" "$scratch/hello"
output=$(printf 'Ada\n' | NOCONSOLE= "$scratch/hello/hello")
expected="What is your name? Hello, Ada!"
[ "$output" = "$expected" ] || { echo "hello printed: $output"; exit 1; }

# The sound example plays the two sounds that its build wrote into Sounds/.
configure "$source_dir/examples/sound" "$scratch/sound"
output=$(cd "$scratch/sound" && NOCONSOLE= ./sound 2>&1)
expected="Playing chime.wav
Playing buzz.wav
Done."
[ "$output" = "$expected" ] || { echo "sound printed: $output"; exit 1; }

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
echo "example and include check built"
