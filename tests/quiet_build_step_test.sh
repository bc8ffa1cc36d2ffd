#!/usr/bin/env bash
# A build step that succeeds prints nothing: the screenshots' step of the build runs the replay
# tool through packaging/run_quietly.cmake, which keeps the tool's "replay: script ended" (and
# anything else it writes) to itself when it succeeds, and shows all of it, with the exit status,
# when it fails, failing the step.
# Usage: quiet_build_step_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: quiet_build_step_test.sh BUILD_DIR SOURCE_DIR}")
src=$(realpath "${2:?usage: quiet_build_step_test.sh BUILD_DIR SOURCE_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
failed=0
fail() { echo "FAIL: $*"; failed=1; }
quietly=$src/packaging/run_quietly.cmake

# The build's own rule for the screenshots goes through it (Make's rules or Ninja's).
grep -qs "run_quietly.cmake" "$build"/packaging/CMakeFiles/packaging_files.dir/build.make \
    "$build"/build.ninja ||
    fail "the build's screenshots step does not run the replay tool through run_quietly.cmake"

# The step as the build runs it: nothing printed, the screenshots made.
mkdir "$work/ok"
cp "$build/quorvant.dat" "$work/ok/"
if ! (cd "$work/ok" && cmake -P "$quietly" "$build/quorvantis-replay" --seed 1 \
    "$src/packaging/screenshots.replay") >"$work/out" 2>&1; then
    fail "the screenshots step failed: $(cat "$work/out")"
fi
[ ! -s "$work/out" ] || fail "the screenshots step printed: $(cat "$work/out")"
[ -s "$work/ok/quorvantis-001.png" ] && [ -s "$work/ok/quorvantis-002.png" ] ||
    fail "the screenshots step made no screenshots: $(ls "$work/ok")"

# A step that fails fails the build and shows what the tool said; an argument with a semicolon
# reaches the program whole.
printf 'frobnicate 1 2\n' >"$work/bad.replay"
if (cd "$work/ok" && cmake -P "$quietly" "$build/quorvantis-replay" "$work/bad.replay") \
    >"$work/out" 2>&1; then
    fail "a failing replay made a step that succeeds"
fi
grep -q "bad.replay: line 1" "$work/out" || fail "the failing step hides the tool's message: $(cat "$work/out")"
grep -q "failed (2)" "$work/out" || fail "the failing step does not give the exit status: $(cat "$work/out")"
(cd "$work" && cmake -P "$quietly" sh -c 'printf "%s" "$1" >arg' sh 'a;b') ||
    fail "the step with a semicolon in an argument failed"
[ "$(cat "$work/arg" 2>/dev/null)" = "a;b" ] || fail "an argument with a semicolon was split"

[ "$failed" = 0 ] && echo "PASS: the screenshots' step is quiet when it succeeds and tells all when it fails"
exit "$failed"
