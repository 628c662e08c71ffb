#!/bin/sh
# Builds one fuzz target with clang and runs it for a while on a copy of its
# seed files (the inputs it finds stay in the build tree).
# usage: tests/fuzz/run.sh <clang++> <build-dir> <seconds> <target> <seed-dir>
set -eu
compiler=$1 build=$2 seconds=$3 target=$4 seeds=$5
source=$(cd "$(dirname "$0")" && pwd)
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target "$target" > /dev/null
mkdir -p "$build/corpus"
cp "$seeds"/* "$build/corpus/"
"$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/corpus"
