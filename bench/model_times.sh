#!/usr/bin/env bash
# The 3D models of the companion as whole processes (/usr/bin/time: wall and CPU seconds, peak
# memory), medians of 3 runs: a sphere of 81,920 and of 1,310,720 triangles (an icosahedron split
# 6 and 8 times, written as binary STL by docs/examples/model_fixtures.py, which also writes the
# examples' models) read by the Open Asset Import Library and rendered by `model` at 4000 x 3000
# into a 16-bit PNG; the same read alone (a 1 x 1 picture); and
# a 36-frame turntable GIF of a 100,352-triangle terrain at 800 x 600 by `sirds --turntable 36`,
# on one thread and on all. The render alone, without the file, is bench/model_bench.
# Usage: model_times.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
render=$build/quorvantis-render
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$source/docs/examples/model_fixtures.py" bench

# The run of median wall time of 3 runs of a command: "WALL CPU PEAK_MB"; a run that fails ends
# the benchmark, naming the command.
measure() {
    local runs=()
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" >/dev/null ||
            { echo "failed: $*" >&2; return 1; }
        runs+=("$(awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' time.txt)")
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}

echo "model at 4000 x 3000 (reading the STL, rendering, writing the 16-bit PNG):"
declare -A wall
for levels in 6 8; do
    triangles=$((20 * 4 ** levels))
    whole=$(measure "$render" model "sphere-$levels.stl" out.png --width 4000 --height 3000)
    alone=$(measure "$render" model "sphere-$levels.stl" small.png --width 1 --height 1)
    read -r w c m <<<"$whole"
    read -r rw _ rm <<<"$alone"
    printf '  %9d triangles: %s s wall, %s s CPU, %s MB peak; the read alone %s s wall, %s MB\n' \
        "$triangles" "$w" "$c" "$m" "$rw" "$rm"
    wall[$levels]=$w
done
echo "goal: model, 1310720 triangles at 4000 x 3000 on one thread, whole process: ${wall[8]} s / 1 s = $(awk -v w="${wall[8]}" 'BEGIN { printf "%.2f", w }') (at most 1)"

echo "sirds --turntable 36 of the 100352-triangle terrain at 800 x 600:"
for threads in 1 0; do
    turned=$(measure "$render" sirds terrain.stl turn.gif --turntable 36 --width 800 \
        --height 600 --pitch 30 --seed 1 --threads "$threads")
    read -r w c m <<<"$turned"
    printf '  --threads %s: %s s wall, %s s CPU, %s MB peak\n' "$threads" "$w" "$c" "$m"
    [ "$threads" = 0 ] && echo "goal: turntable, 36 frames of 100352 triangles at 800 x 600, all threads: $w s / 5 s = $(awk -v w="$w" 'BEGIN { printf "%.2f", w / 5 }') (a few seconds at most)"
done
