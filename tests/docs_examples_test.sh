#!/usr/bin/env bash
# The examples of docs/quorvantis-render.md: the script that makes its pictures runs with the
# built companion into a fresh folder and makes every picture the document shows (each one a
# picture ImageMagick reads, of the size of the one kept beside the document), and every
# command of the document's Examples section is one the script runs, word for word.
# Usage: docs_examples_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
doc=$source/docs/quorvantis-render.md
script=$source/docs/examples/make_examples.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$script" "$build" "$work/examples" >"$work/log" 2>&1 || {
    cat "$work/log"
    echo "FAIL: the examples script failed"
    exit 1
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

pictures=$(grep -o '](examples/[^)]*)' "$doc" | sed 's/^](examples\///; s/)$//' | sort -u)
[ -n "$pictures" ] || fail "the document shows no pictures"
for picture in $pictures; do
    made=$work/examples/$picture kept=$source/docs/examples/$picture
    if ! size=$(identify -format '%wx%h\n' "$made" 2>/dev/null | head -1); then
        fail "$picture is not made by the script"
        continue
    fi
    [ -f "$kept" ] || { fail "$picture is not kept in docs/examples"; continue; }
    [ "$size" = "$(identify -format '%wx%h\n' "$kept" | head -1)" ] ||
        fail "$picture is $size, the kept one $(identify -format '%wx%h' "$kept")"
done

# The commands of the Examples section: in backticks in its tables, and whole lines of its code.
section=$(sed -n '/^## Examples$/,$p' "$doc")
commands=$( (grep -o '`quorvantis-render [^`]*`' <<<"$section" | sed 's/^`//; s/`$//'
             grep '^quorvantis-render ' <<<"$section") | sort -u)
[ -n "$commands" ] || fail "the Examples section holds no command"
while IFS= read -r command; do
    grep -qxF "$command" "$script" || fail "not run by the script: $command"
done <<<"$commands"

[ "$failures" -eq 0 ] || exit 1
echo "docs examples: $(wc -w <<<"$pictures") pictures, $(wc -l <<<"$commands") commands"
