#!/bin/sh
# Installs the library from a build tree into a scratch prefix and builds
# and runs the programs of consumers.sh against it.
# usage: example_build.sh <source-dir> <build-dir> <scratch-dir> <cxx-flags> <linker-flags>
set -eu
source_dir=$1 build_dir=$2 scratch=$3 cxx_flags=$4 link_flags=$5
rm -rf "$scratch"
cmake --install "$build_dir" --prefix "$scratch/prefix" > /dev/null
exec "$source_dir/tests/consumers.sh" "$source_dir/examples" "$scratch/prefix" "$scratch/programs" \
    "$cxx_flags" "$link_flags"
