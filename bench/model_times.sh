#!/usr/bin/env bash
# The 3D models of the companion as whole processes (/usr/bin/time: wall and CPU seconds, peak
# memory), medians of 3 runs: a sphere of 81,920 and of 1,310,720 triangles (an icosahedron split
# 6 and 8 times, written here as binary STL by Python) read by the Open Asset Import Library and
# rendered by `model` at 4000 x 3000 into a 16-bit PNG; the same read alone (a 1 x 1 picture); and
# a 36-frame turntable GIF of a 100,352-triangle terrain at 800 x 600 by `sirds --turntable 36`,
# on one thread and on all. The render alone, without the file, is bench/model_bench.
# Usage: model_times.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
render=$build/quorvantis-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PYTHON'
import math, struct

def icosphere(levels):
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
         (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
         (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
         (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(levels):
        finer, middle = [], {}
        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                v.append(tuple((p + q) / 2 for p, q in zip(v[a], v[b])))
                middle[key] = len(v) - 1
            return middle[key]
        for a, b, c in f:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            finer += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = finer
    return [tuple(p / math.sqrt(sum(q * q for q in x)) for p in x) for x in v], f

def write_stl(name, v, f):
    with open(name, "wb") as out:
        out.write(b"\0" * 80 + struct.pack("<I", len(f)))
        pack = struct.Struct("<12fH").pack
        for a, b, c in f:
            out.write(pack(0, 0, 0, *v[a], *v[b], *v[c], 0))

for levels in (6, 8):
    write_stl("sphere-%d.stl" % levels, *icosphere(levels))
# A terrain of 224 x 224 squares, two triangles each: hills of sines.
n = 224
v = [(x / n - 0.5, 0.15 * math.sin(x * 0.11) * math.cos(y * 0.07), y / n - 0.5)
     for y in range(n + 1) for x in range(n + 1)]
f = []
for y in range(n):
    for x in range(n):
        a = y * (n + 1) + x
        f += [(a, a + 1, a + n + 2), (a, a + n + 2, a + n + 1)]
write_stl("terrain.stl", v, f)
PYTHON

# The median of 3 runs of a command: "WALL CPU PEAK_MB".
measure() {
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" >/dev/null
        awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' time.txt
    done | sort -n | sed -n 2p
}

echo "model at 4000 x 3000 (reading the STL, rendering, writing the 16-bit PNG):"
declare -A wall
for levels in 6 8; do
    triangles=$((20 * 4 ** levels))
    read -r w c m < <(measure "$render" model "sphere-$levels.stl" out.png --width 4000 --height 3000)
    read -r rw rc rm < <(measure "$render" model "sphere-$levels.stl" small.png --width 1 --height 1)
    printf '  %9d triangles: %s s wall, %s s CPU, %s MB peak; the read alone %s s wall, %s MB\n' \
        "$triangles" "$w" "$c" "$m" "$rw" "$rm"
    wall[$levels]=$w
done
echo "goal: model, 1310720 triangles at 4000 x 3000 on one thread, whole process: ${wall[8]} s / 1 s = $(awk -v w="${wall[8]}" 'BEGIN { printf "%.2f", w }') (at most 1)"

echo "sirds --turntable 36 of the 100352-triangle terrain at 800 x 600:"
for threads in 1 0; do
    read -r w c m < <(measure "$render" sirds terrain.stl turn.gif --turntable 36 --width 800 \
        --height 600 --pitch 30 --seed 1 --threads "$threads")
    printf '  --threads %s: %s s wall, %s s CPU, %s MB peak\n' "$threads" "$w" "$c" "$m"
    [ "$threads" = 0 ] && echo "goal: turntable, 36 frames of 100352 triangles at 800 x 600, all threads: $w s / 5 s = $(awk -v w="$w" 'BEGIN { printf "%.2f", w / 5 }') (a few seconds at most)"
done
