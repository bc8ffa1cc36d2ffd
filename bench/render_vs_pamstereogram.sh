#!/usr/bin/env bash
# Whole-process timing of our stereogram generator against netpbm's pamstereogram: the same grey
# depth map (a stepped pyramid of levels 0..8) read from the same PNG, a black-and-white
# stereogram written as PNG, on the 401 x 241 canvas and on a 4010 x 2410 map.
#
#   pamstereogram:  pngtopam MAP.png | pamstereogram -planes=72,80 -randomseed=1 | pnmtopng
#                   (repeat distance 80 at level 0 down to 72 at level 8: 9 depth levels)
#   ours, canvas:   quorvantis-render depth MAP.png --square-pixels (fitted into the canvas
#                   pixel for pixel, as before the screen-shaped fit), then
#                   quorvantis-render stereo: the program's own Process on the 640 x 350 page
#   ours, map:      quorvantis-render stereo-map MAP.png: the same rule on the map at full size
#                   (repeat distance 80 - L at level L, the same 80..72)
#
# Each command runs several times; the best wall time counts. Usage: BUILD_DIR [RUNS]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
render="$build/quorvantis-render"
for tool in "$render" pamstereogram pngtopam pnmtopng awk; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The depth map as an 8-bit grey PNG: level L at grey L * 255 / 8, which the depth import maps to
# colour 16 - L and pamstereogram to depth L / 8.
make_map() {
  local w=$1 h=$2 out=$3
  awk -v w="$w" -v h="$h" 'BEGIN {
    step = int((w < h ? w : h) / 20); if (step < 1) step = 1
    printf "P2\n%d %d\n255\n", w, h
    for (y = 0; y < h; y++) {
      line = ""
      for (x = 0; x < w; x++) {
        e = x; if (w - 1 - x < e) e = w - 1 - x; if (y < e) e = y; if (h - 1 - y < e) e = h - 1 - y
        l = int(e / step); if (l > 8) l = 8
        line = line int(l * 255 / 8) " "
      }
      print line
    }
  }' | pnmtopng >"$out"
}

# Best wall time in seconds of running the command line $runs times.
best_time() {
  local best="" start end t
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

row() {  # label ours peer
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-34s %10.4f %14.4f %8.2f\n", l, a, b, a / b }'
}

make_map 401 241 "$work/canvas.png"
make_map 4010 2410 "$work/large.png"

peer() { echo "pngtopam '$1' | pamstereogram -planes=72,80 -randomseed=1 | pnmtopng >'$work/peer.png'"; }
via_canvas() {
  echo "'$render' depth '$1' '$work/map.sav' --square-pixels && '$render' stereo '$work/map.sav' '$work/ours.png' --seed 1"
}
full_map() { echo "'$render' stereo-map '$1' '$work/ours-map.png' --seed 1"; }

echo "Best of $runs runs, seconds (ratio: ours / pamstereogram)"
printf "%-34s %10s %14s %8s\n" "case" "ours" "pamstereogram" "ratio"
for size in canvas large; do
  map="$work/$size.png"
  peer_t=$(best_time "$(peer "$map")")
  canvas_t=$(best_time "$(via_canvas "$map")")
  map_t=$(best_time "$(full_map "$map")")
  if [ "$size" = canvas ]; then name=401x241; else name=4010x2410; fi
  row "$name, map rule at full size" "$map_t" "$peer_t"
  row "$name, fitted into the canvas" "$canvas_t" "$peer_t"
done
