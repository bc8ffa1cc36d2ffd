#!/usr/bin/env bash
# The three programs' command lines outside the program itself: --help and --version write to
# standard output only and exit 0 without opening a window (no display is reachable, so a window
# tried would end in the program's no-graphics message and exit 1); the version is the project's,
# as the build was configured with it; a wrong argument is a usage error, exit 2; the companion's
# text command without its operands names them. Without a display the program keeps its own two
# lines and adds one with the machine's reason, for each way a display can be missing.
# Usage: command_line_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: command_line_test.sh BUILD_DIR SOURCE_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build/CMakeCache.txt"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
cp "$build/quorvant.dat" "$work/"

# Runs a program of the build with no display in reach; sets code, out and err.
run() {
    set +e
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$build/$@" >"$work/out" 2>"$work/err")
    code=$?
    set -e
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# program, argument, what standard output must hold (a line, as a pattern)
while read -r program argument expected; do
    run "$program" "$argument"
    what="$program $argument"
    [ "$code" = 0 ] || fail "$what exits $code, not 0: $err"
    [ -z "$err" ] || fail "$what writes on standard error: $err"
    grep -qx -- "$expected" <<<"$out" || fail "$what writes no line '$expected': $out"
done <<EOF2
quorvantis --help usage: quorvantis \[--help | --version\]
quorvantis -h usage: quorvantis \[--help | --version\]
quorvantis --version quorvantis $version
quorvantis-replay --help usage: quorvantis-replay .*SCRIPT
quorvantis-replay --version quorvantis-replay $version
quorvantis-render --help Usage: quorvantis-render COMMAND ARGUMENTS \[OPTIONS\]
quorvantis-render --version quorvantis-render $version
EOF2
[ "$(ls "$work" | sort | tr '\n' ' ')" = "err out quorvant.dat " ] ||
    fail "a --help or --version left files: $(ls "$work")"

# Usage errors: exit 2, the reason on standard error, nothing on standard output.
while IFS='|' read -r what expected; do
    # shellcheck disable=SC2086
    run $what
    [ "$code" = 2 ] || fail "$what exits $code, not 2: $err"
    [ -z "$out" ] || fail "$what writes on standard output: $out"
    grep -qx -- "$expected" <<<"$err" || fail "$what does not say '$expected': $err"
done <<'EOF2'
quorvantis drawing.sav|quorvantis: unknown argument 'drawing.sav'
quorvantis --verbose|quorvantis: unknown argument '--verbose'
quorvantis --help --version|quorvantis: one argument at most, --help or --version
quorvantis-render text|quorvantis-render: text takes the text and an output file
quorvantis-render text HELLO|quorvantis-render: text takes the text and an output file
quorvantis-render stereo a.sav|quorvantis-render: stereo takes an input and an output file
EOF2

# No display, three ways: the program's two lines as they always were, after one line that says
# why (exit 1).
while IFS='|' read -r setting expected; do
    set +e
    # shellcheck disable=SC2086
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $setting timeout 60 \
        "$build/quorvantis" >"$work/out" 2>"$work/err")
    code=$?
    set -e
    [ "$code" = 1 ] || fail "with $setting the exit code is $code, not 1"
    printf '%s\nSorry, you must have at least EGA level graphics\nto use Quorvantis.\n' \
        "$expected" | cmp -s - "$work/err" ||
        fail "with $setting standard error is not the reason and the program's two lines: $(cat "$work/err")"
done <<'EOF2'
XDG_RUNTIME_DIR=/nonexistent|quorvantis: no display: neither DISPLAY nor WAYLAND_DISPLAY is set
DISPLAY=:9876|quorvantis: no display: none could be opened (DISPLAY=:9876, WAYLAND_DISPLAY unset)
DISPLAY=:9876 SDL_VIDEODRIVER=x11|quorvantis: no display: x11 not available (DISPLAY=:9876, WAYLAND_DISPLAY unset)
DISPLAY=:9876 SDL_VIDEODRIVER=dummy|quorvantis: no display: SDL_VIDEODRIVER=dummy, a video driver that shows nothing
EOF2

[ "$failed" = 0 ] && echo "PASS: --help, --version, usage errors and the no-display reason"
exit "$failed"
