# Shell functions for the scripts that build and test (sourced, not run):
# long commands whose output goes to a log, with their progress on one line.

# quietly <label> <log> <command...>: runs the command with all its output in
# <log>. On a terminal, the latest "[n/m]" of a build, or "n/m" of a test
# run, shows on one line after <label>, and the line is cleared at the end.
# Returns the command's status.
quietly() {
    label=$1 log=$2
    shift 2
    {
        status=0
        "$@" 2>&1 || status=$?
        echo "$status" > "$log.status"
    } | tee "$log" | show_progress "$label"
    return "$(cat "$log.status")"
}

# show_progress <label>: reads a build's or a test run's output and, on a
# terminal, keeps its latest step count on one line.
show_progress() {
    if [ ! -t 1 ]; then
        cat > /dev/null
        return
    fi
    while IFS= read -r line; do
        case $line in
            \[*/*\]*) printf '\r\033[K%s %s' "$1" "${line%%]*}]" ;;
            *[0-9]/[0-9]*" Test "*\#*) printf '\r\033[K%s %s' "$1" "${line%% Test *}" ;;
        esac
    done
    printf '\r\033[K'
}
