#!/bin/sh
# Builds the Debian package from a build tree, checks its control fields and
# its contents, unpacks it into a scratch root (no installation, no root) and
# builds and runs the programs of consumers.sh against what it holds.
# usage: package_test.sh <source-dir> <build-dir> <scratch-dir>
set -eu
source_dir=$1 build_dir=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "$*"; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; fail "cpack failed"; }
set -- "$scratch"/package/supportlib-dev_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "cpack made no single supportlib-dev package: $*"
deb=$1

version=$(sed -n 's/^project(supportlib VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in qt6-base-dev libgstreamer1.0-dev gstreamer1.0-plugins-good fonts-dejavu-core fonts-liberation2 pkg-config; do
    echo "$depends" | tr ',' '\n' | grep -qx " *$needed" || fail "Depends lacks $needed: $depends"
done
! echo "$depends" | grep -q xvfb || fail "Depends names Xvfb: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' > "$scratch/contents"
for file in \
    ./usr/include/supportlib/vector.h \
    ./usr/include/supportlib/private/vectorimpl.h \
    ./usr/lib/libsupportlib.a \
    ./usr/lib/supportlib/console-stubs.o \
    ./usr/lib/cmake/supportlib/supportlibConfig.cmake \
    ./usr/lib/cmake/supportlib/supportlibConfigVersion.cmake \
    ./usr/lib/pkgconfig/supportlib.pc \
    ./usr/lib/pkgconfig/supportlib-console-stubs.pc \
    ./usr/bin/buildlexicon \
    ./usr/share/doc/supportlib-dev/examples/hello/hello.cpp \
    ./usr/share/doc/supportlib-dev/examples/starter/CMakeLists.txt \
    ./usr/share/doc/supportlib-dev/examples/starter/images/README.txt \
    ./usr/share/doc/supportlib-dev/examples/CMakeLists.txt \
    ./usr/share/doc/supportlib-dev/examples/scene/scene.cpp; do
    grep -qx "$file" "$scratch/contents" || fail "the package lacks $file"
done

dpkg -x "$deb" "$scratch/root"
printf 'cat\ndog\n' > "$scratch/words.txt"
"$scratch/root/usr/bin/buildlexicon" "$scratch/words.txt" "$scratch/words.dat" > /dev/null
[ -s "$scratch/words.dat" ] || fail "the packaged buildlexicon wrote no word file"
# The examples as the package ships them.
exec "$source_dir/tests/consumers.sh" "$scratch/root/usr/share/doc/supportlib-dev/examples" \
    "$scratch/root/usr" "$scratch/programs" "" ""
