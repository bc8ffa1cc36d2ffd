#!/usr/bin/env bash
# The source folders include each other one way only: the folder-to-folder include graph of src/
# has no loop (the machines' back ends count as the platform), and the companion links none of
# the interactive program's procedures.
# Usage: layers_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: layers_test.sh BUILD_DIR SOURCE_DIR}")
src=$(realpath "${2:?usage: layers_test.sh BUILD_DIR SOURCE_DIR}")/src

# One "FROM TO" line for each folder that includes a header of another.
edges=$(cd "$src" && find . -name '*.cpp' -o -name '*.h' | while read -r file; do
    from=$(dirname "${file#./}")
    from=${from%%/*}
    grep -oE '^#include "[^"]+"' "$file" | sed -E 's/^#include "([^/"]+)\/.*/\1/' |
        while read -r to; do [ "$to" != "$from" ] && echo "$from $to"; done
done | sort -u)
if ! order=$(echo "$edges" | tsort 2>&1); then
    echo "FAIL: the folders of src/ include each other in a loop:"
    echo "$order" | grep -i loop -A20
    exit 1
fi

companion=$build/quorvantis-render
[ -x "$companion" ] || { echo "FAIL: build $companion first"; exit 1; }
interactive=$(nm -C "$companion" | grep -E ' T (MainLoop|RunProgram|RunCommand|RunTool|RunFileDialog|EditLine|ShowHelp|LoadIcons|SaveDrawing|LoadDrawing|RunResultView|ShowStatus|WaitClick)\(' || true)
if [ -n "$interactive" ]; then
    echo "FAIL: the companion links procedures of the interactive program:"
    echo "$interactive"
    exit 1
fi
echo "PASS: folders from the bottom up: $(echo "$order" | tac | tr '\n' ' ')"
