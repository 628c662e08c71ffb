#!/bin/sh
# Runs each console example of the README's gallery in plain mode, in the
# folder where the build put it (beside its data files), and compares what
# it prints with the text block that the README shows for it: the one
# after the line "<!-- examples/<name> prints -->". An example's standard
# input is the <name>.input beside it, when there is one.
# usage: console_examples_test.sh <README.md> <examples-build-dir> <name>...
set -eu
readme=$1 examples=$2
shift 2
status=0
for name in "$@"; do
    expected=$(awk -v marker="<!-- examples/$name prints -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$readme")
    [ -n "$expected" ] || { echo "the README shows no output of examples/$name"; status=1; continue; }
    input=/dev/null
    [ ! -f "$examples/$name.input" ] || input="$examples/$name.input"
    actual=$(cd "$examples" && NOCONSOLE= "./$name" < "$input" 2>&1) || { echo "examples/$name failed: $actual"; status=1; continue; }
    if [ "$actual" != "$expected" ]; then
        echo "examples/$name printed:"
        echo "$actual"
        echo "the README shows:"
        echo "$expected"
        status=1
    fi
done
exit $status
