#!/usr/bin/env bash
# The manual pages' examples run as written: each command line of quorvantis-render(1)'s EXAMPLES,
# in order, in a fresh folder with nothing in it, with the built programs first on the PATH; and
# quorvantis-replay(1)'s example script, which must save the empty drawing under the name the file
# dialog offers.
# Usage: man_examples_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: man_examples_test.sh BUILD_DIR SOURCE_DIR}")
src=$(realpath "${2:?usage: man_examples_test.sh BUILD_DIR SOURCE_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH=$build:$PATH ASAN_OPTIONS=detect_leaks=0
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The lines between .nf and .fi of a page's EXAMPLES, with roff's escapes taken off.
examples() {
    sed 's/\\-/-/g' "$1" | awk '
        /^\.SH/ { section = $2; next }
        section == "EXAMPLES" && /^\.nf/ { code = 1; next }
        section == "EXAMPLES" && /^\.fi/ { code = 0 }
        code { print }'
}

mkdir "$work/render"
commands=$(examples "$src/packaging/man/quorvantis-render.1")
[ "$(wc -l <<<"$commands")" -ge 3 ] || fail "quorvantis-render(1) has too few examples: $commands"
while IFS= read -r command; do
    if ! (cd "$work/render" && bash -o pipefail -c "$command") >"$work/out" 2>&1; then
        fail "quorvantis-render(1)'s example failed: $command
$(cat "$work/out")"
    fi
done <<<"$commands"

mkdir "$work/replay"
cp "$build/quorvant.dat" "$work/replay/"
examples "$src/packaging/man/quorvantis-replay.1" >"$work/replay/script"
[ -s "$work/replay/script" ] || fail "quorvantis-replay(1) has no example script"
(cd "$work/replay" && quorvantis-replay script) >"$work/out" 2>&1 ||
    fail "quorvantis-replay(1)'s example script failed: $(cat "$work/out")"
[ "$(stat -c %s "$work/replay/quorvant.sav" 2>/dev/null)" = 49170 ] ||
    fail "quorvantis-replay(1)'s example saved no drawing as quorvant.sav"

[ "$failed" = 0 ] && echo "PASS: the manual pages' examples run as written"
exit "$failed"
