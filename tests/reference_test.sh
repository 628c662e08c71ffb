#!/bin/sh
# Makes the API reference afresh from a build tree's Doxyfile, with every
# Doxygen warning an error; checks that the library's own calls stay off
# its pages; and opens the front page, a module page and a class page in
# headless Chromium, checking what the browser shows and writing their
# screenshots (front.png, module.png, class.png) into the scratch folder.
# usage: reference_test.sh <build-dir> <scratch-dir>
set -eu
build_dir=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/home"
scratch=$(cd "$scratch" && pwd)
fail() { echo "$*"; exit 1; }

{ cat "$build_dir/Doxyfile"; echo "OUTPUT_DIRECTORY = $scratch"; echo "WARN_AS_ERROR = FAIL_ON_WARNINGS"; } \
    | doxygen - > "$scratch/doxygen.log" 2>&1 \
    || { cat "$scratch/doxygen.log"; fail "Doxygen warns about the API reference"; }
html="$scratch/html"

# The pages of the reference, but for the listings of the headers' sources.
for internal in convertKeyCode textStringWidth drawNamedPicture _errorsAreCatchable mainWrapper \
    gErrorEscapedMain expectStartupMain makeTyped; do
    ! grep -rqw --exclude='*_source.html' "$internal" "$html" || fail "the reference shows the library's own $internal"
done

# Chromium refuses to run as root inside its sandbox.
sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox="--no-sandbox"
# browse <page> <chromium options...>
browse() {
    page=$1
    shift
    HOME="$scratch/home" timeout 120 chromium --headless $sandbox --disable-gpu --hide-scrollbars \
        --user-data-dir="$scratch/home/chromium" --window-size=1280,900 "$@" "file://$html/$page" 2> /dev/null
}
# check_page <page> <screenshot> <text that the page shows>...
check_page() {
    page=$1 shot=$2
    shift 2
    browse "$page" --dump-dom > "$scratch/$shot.html" || fail "Chromium could not open $page"
    for text in "$@"; do
        grep -qF "$text" "$scratch/$shot.html" || fail "$page does not show \"$text\""
    done
    browse "$page" --screenshot="$scratch/$shot.png" > /dev/null || fail "Chromium took no screenshot of $page"
    # A PNG of the window's size, 1280 x 900 (its header's width and height).
    [ "$(od -An -tx1 -N4 "$scratch/$shot.png" | tr -d ' \n')" = 89504e47 ] \
        && [ "$(od -An -tx1 -j16 -N8 "$scratch/$shot.png" | tr -d ' \n')" = "0000050000000384" ] \
        || fail "the screenshot of $page is no 1280 x 900 picture"
    # A blank page compresses to a few kilobytes.
    [ "$(wc -c < "$scratch/$shot.png")" -gt 20000 ] || fail "the screenshot of $page is nearly blank"
}
check_page index.html front "A first program" "supportlib-new hello" "Where to go next"
check_page group__events.html module "The event queue" "A click is a release" "GMouseEvent" "waitForClick"
check_page classGWindow.html class "The graphics window" "gw.fillRect(10, 20, 100, 50);" "See also" \
    "GPainter" "drawPolarLine"
! grep -q "int id" "$scratch/class.html" || fail "the GWindow page shows the library's own GWindow(int id)"
echo "screenshots: $scratch/front.png $scratch/module.png $scratch/class.png"
