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
program=$build/quorvantis
for binary in "$companion" "$program"; do
    [ -x "$binary" ] || { echo "FAIL: build $binary first"; exit 1; }
done
# The interactive program's procedures, as nm -C shows those a binary defines.
names=(MainLoop RunProgram RunCommand RunTool RunFileDialog EditLine ShowHelp LoadIcons SaveDrawing
    LoadDrawing RunResultView ShowStatus WaitClick)
pattern=" T ($(IFS='|'; echo "${names[*]}"))\("
# The names a binary defines, one a line; an nm that fails fails the test.
defined() {
    local symbols
    if ! symbols=$(nm -C "$1"); then
        echo "FAIL: nm cannot read $1" >&2
        exit 1
    fi
    local hits status=0
    hits=$(grep -oE "$pattern" <<<"$symbols") || status=$?
    [ "$status" -le 1 ] || { echo "FAIL: grep failed on the names of $1" >&2; exit 1; }
    [ -z "$hits" ] || sed -E 's/^ T (.*)\($/\1/' <<<"$hits" | sort -u
}
# The same look-up finds every one of them in the program itself, so a stripped binary or a
# renamed procedure cannot make the companion look clean.
found=$(defined "$program")
missing=$(comm -23 <(printf '%s\n' "${names[@]}" | sort -u) <(echo "$found"))
if [ -n "$missing" ]; then
    echo "FAIL: nm does not show these procedures in $program, so the companion's check proves nothing:"
    echo "$missing"
    exit 1
fi
interactive=$(defined "$companion")
if [ -n "$interactive" ]; then
    echo "FAIL: the companion links procedures of the interactive program:"
    echo "$interactive"
    exit 1
fi
echo "PASS: folders from the bottom up: $(echo "$order" | tac | tr '\n' ' ')"
