#!/bin/sh
# Builds the lexicon file fuzzer with clang and runs it for a while on a copy
# of the seed files in corpus/ (the inputs it finds stay in the build tree).
# usage: tests/fuzz/run.sh <clang++> <build-dir> <seconds>
set -eu
compiler=$1 build=$2 seconds=$3
source=$(cd "$(dirname "$0")" && pwd)
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" > /dev/null
mkdir -p "$build/corpus"
cp "$source"/corpus/* "$build/corpus/"
"$build/lexicon_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/corpus"
