# Sourced by the benchmark scripts: a scratch directory ($scratch) and an
# Xvfb server of its own ($display), both gone when the script exits. The
# server takes the display that BENCH_DISPLAY names (":57"), so that a
# caller can watch or record it, or else the first free one.
scratch=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
Xvfb ${BENCH_DISPLAY:-} -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$scratch/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
if [ ! -s "$scratch/display" ]; then
    echo "Xvfb did not start${BENCH_DISPLAY:+ on display $BENCH_DISPLAY}" >&2
    exit 1
fi
display=":$(head -n 1 "$scratch/display")"

# in_console [NAME=value...] program: runs program in its console window on
# that display, with the scratch directory as its home.
in_console() {
    env -u NOCONSOLE -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$scratch" "$@"
}
