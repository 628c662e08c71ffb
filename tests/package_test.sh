#!/bin/sh
# Builds the Debian package from a build tree, checks its control fields,
# its contents and what lintian says of it, puts it with an older release
# into a local APT repository that apt reads with a configuration of its
# own, unpacks it into a scratch root (no installation, no root) and builds
# and runs the programs of consumers.sh against what it holds.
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
# The maintainer named when the package is made, or the default that
# lintian accepts.
SUPPORTLIB_MAINTAINER="Lab Admin <admin@school.example>" \
    cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/maintained" > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; fail "cpack failed with a maintainer named"; }
[ "$(dpkg-deb -f "$scratch"/maintained/supportlib-dev_*.deb Maintainer)" = "Lab Admin <admin@school.example>" ] \
    || fail "the package ignores SUPPORTLIB_MAINTAINER"

# The version is the changelog's newest, with its Debian revision, and goes
# up from the entry before it.
changelog="$source_dir/packaging/changelog"
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
previous=$(dpkg-parsechangelog -l "$changelog" --offset 1 --count 1 -S Version)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
case $version in *-[0-9]*) ;; *) fail "version $version has no Debian revision" ;; esac
dpkg --compare-versions "$version" gt "$previous" || fail "version $version is not above the one before, $previous"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in qt6-base-dev libgstreamer1.0-dev gstreamer1.0-plugins-good fonts-dejavu-core fonts-liberation2 pkg-config; do
    echo "$depends" | tr ',' '\n' | grep -qx " *$needed" || fail "Depends lacks $needed: $depends"
done
! echo "$depends" | grep -q xvfb || fail "Depends names Xvfb: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' > "$scratch/contents"
libdir=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for file in \
    ./usr/include/supportlib/vector.h \
    ./usr/include/supportlib/private/vectorimpl.h \
    $libdir/libsupportlib.a \
    $libdir/supportlib/console-stubs.o \
    $libdir/cmake/supportlib/supportlibConfig.cmake \
    $libdir/cmake/supportlib/supportlibConfigVersion.cmake \
    $libdir/pkgconfig/supportlib.pc \
    $libdir/pkgconfig/supportlib-console-stubs.pc \
    ./usr/bin/buildlexicon \
    ./usr/share/doc/supportlib-dev/copyright \
    ./usr/share/doc/supportlib-dev/changelog.Debian.gz \
    ./usr/share/doc/supportlib-dev/examples/hello/hello.cpp \
    ./usr/share/supportlib/starter/CMakeLists.txt \
    ./usr/share/supportlib/starter/images/README.txt \
    ./usr/bin/supportlib-new \
    ./usr/share/man/man1/buildlexicon.1.gz \
    ./usr/share/man/man1/supportlib-new.1.gz \
    ./usr/share/doc/supportlib-dev/examples/CMakeLists.txt \
    ./usr/share/doc/supportlib-dev/examples/scene/scene.cpp \
    ./usr/share/doc/supportlib-dev/html/index.html \
    ./usr/share/doc/supportlib-dev/html/classGWindow.html; do
    grep -qx "$file" "$scratch/contents" || fail "the package lacks $file"
done

# lintian, with every tag that the package does not mend justified in its
# overrides: no error and no warning.
lintian -I -E --pedantic --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 \
    || { grep -v 'running with root privileges' "$scratch/lintian.log"; fail "lintian finds errors or warnings"; }
echo "lintian -I -E --pedantic:"
grep -v 'running with root privileges' "$scratch/lintian.log" || true

# An older release (the changelog's entry before this one: this package
# relabelled) and this one in a local repository, read by apt with sources,
# state and cache folders of its own, on a machine where the older one is
# installed: this one is the candidate.
repository="$scratch/repository"
older="$scratch/supportlib-dev_${previous}_$(dpkg-deb -f "$deb" Architecture).deb"
dpkg-deb -R "$deb" "$scratch/older"
sed -i "s/^Version: .*/Version: $previous/" "$scratch/older/DEBIAN/control"
dpkg-deb --root-owner-group -b "$scratch/older" "$older" > /dev/null
"$source_dir/scripts/repository" "$repository" "$older" "$deb" > /dev/null
apt="$scratch/apt"
mkdir -p "$apt/etc/apt/sources.list.d" "$apt/etc/apt/preferences.d" "$apt/var/lib/apt/lists/partial" \
    "$apt/var/cache/apt/archives/partial"
echo "deb [trusted=yes] file:$repository ./" > "$apt/etc/apt/sources.list"
printf 'Package: supportlib-dev\nStatus: install ok installed\nVersion: %s\nArchitecture: %s\nMaintainer: %s\nDescription: older release\n' \
    "$previous" "$(dpkg-deb -f "$deb" Architecture)" "$(dpkg-deb -f "$deb" Maintainer)" > "$apt/status"
# apt_scratch <command> [arguments...]: an apt command on the scratch configuration.
apt_scratch() {
    command=$1
    shift
    "$command" -o Dir="$apt" -o Dir::State::status="$apt/status" -o Debug::NoLocking=1 \
        -o APT::Sandbox::User="$(id -un)" -o Acquire::Languages=none "$@"
}
apt_scratch apt-get update > "$scratch/apt-update.log" 2>&1 \
    || { cat "$scratch/apt-update.log"; fail "apt could not read the local repository"; }
apt_scratch apt-cache policy supportlib-dev > "$scratch/policy" 2>&1
grep -qx "  Installed: $previous" "$scratch/policy" && grep -qx "  Candidate: $version" "$scratch/policy" \
    || { cat "$scratch/policy"; fail "apt does not take $version over the installed $previous"; }
# A package rebuilt under a version that the repository holds would reach no
# machine that has it: refused.
mkdir -p "$scratch/rebuilt"
{ cat "$deb"; echo; } > "$scratch/rebuilt/$(basename "$deb")"
! "$source_dir/scripts/repository" "$repository" "$scratch/rebuilt/$(basename "$deb")" 2> "$scratch/rebuilt.log" \
    || fail "the repository took a package under a version it already holds"
grep -q "a new release needs a new version" "$scratch/rebuilt.log" || { cat "$scratch/rebuilt.log"; fail "the refusal says not why"; }

dpkg -x "$deb" "$scratch/root"
printf 'cat\ndog\n' > "$scratch/words.txt"
"$scratch/root/usr/bin/buildlexicon" "$scratch/words.txt" "$scratch/words.dat" > /dev/null
[ -s "$scratch/words.dat" ] || fail "the packaged buildlexicon wrote no word file"
# The library ships without its debug information: small, and so is a
# program built on it.
root_libdir="$scratch/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
! readelf -S "$root_libdir/libsupportlib.a" | grep -q '\.debug_' || fail "the packaged library has debug information"
# size_at_most <file> <bytes>
size_at_most() {
    size=$(wc -c < "$1")
    echo "$(basename "$1"): $size bytes"
    [ "$size" -le "$2" ] || fail "$1 has $size bytes, more than $2"
}
size_at_most "$root_libdir/libsupportlib.a" 2500000

# The examples as the package ships them.
"$source_dir/tests/consumers.sh" "$scratch/root/usr/share/doc/supportlib-dev/examples" \
    "$scratch/root/usr" "$scratch/programs" "" ""
size_at_most "$scratch/programs/hello/hello" 1048576

# A stripped library still tells its own calls from the program's, also
# for a program whose folder is named as the library is.
mkdir -p "$scratch/supportlib"
printf '#include "vector.h"\nint Main() {\n    Vector<int> numbers;\n    return numbers[2];\n}\n' \
    > "$scratch/supportlib/place.cpp"
# shellcheck disable=SC2046
(cd "$scratch/supportlib" && export PKG_CONFIG_PATH="$root_libdir/pkgconfig" \
    && c++ -g place.cpp $(pkg-config --cflags --libs supportlib) -o place)
place=$(cd "$scratch/supportlib" && NOCONSOLE= ERROR_PLACE= ./place 2>&1 || true)
[ "$place" = "Error: Selection index out of range
  at Main() (place.cpp:4)" ] || fail "a program in a folder named supportlib, on the stripped library, printed:
$place"
