#!/usr/bin/env bash
# stereo-map (the program's rule on a depth map of any size) side by side with netpbm's
# pamstereogram on the same map, whole processes:
#
#   ours:           quorvantis-render stereo-map MAP.png OUT.png --seed 1
#                   (PNG in, read a row at a time; a 1-bit PNG out, written as it is made)
#   pamstereogram:  pamstereogram -planes=72,80 -randomseed=1 MAP.pam >/dev/null
#                   (repeat distance 80 at the far plane down to 72, as ours 80 down to 72 over
#                   its eight levels; PAM in and out, so it pays no PNG decoding or encoding)
#
# The map is a grey sphere, made at 1000 x 600 and scaled. Figures: CPU seconds (user + system),
# wall seconds and peak resident memory by /usr/bin/time, medians of RUNS runs taken in turn.
#   - wide against tall: 20000 x 1920 and its transpose, 1920 x 20000 (the same pixels and greys);
#     the ratio tall / wide of our CPU time (goal: within 15 %)
#   - 8000 x 4800: our CPU time / pamstereogram's (goal: below 1)
#   - peak memory at 5000 x 3000 and 8000 x 4800, ours and pamstereogram's (goal: ours under 16 MB)
# Times vary from run to run; nothing here is asserted.
#
# Usage: BUILD_DIR [RUNS]   (BUILD_DIR holds quorvantis-render, a release build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/process_times.sh
source "$here/process_times.sh"
start_bench 5 "$@"
need_tools "$render" pamstereogram pamscale pamflip pamtopam pamtopnm pnmtopng python3 /usr/bin/time

python3 - "$work/small.pgm" <<'PY'
import math, sys
w, h, r = 1000, 600, 0.42 * 600
out = bytearray()
for y in range(h):
    for x in range(w):
        d2 = ((x + 0.5 - w / 2) ** 2 + (y + 0.5 - h / 2) ** 2) / (r * r)
        out.append(round(255 * math.sqrt(1 - d2)) if d2 < 1 else 0)
open(sys.argv[1], 'wb').write(b'P5\n%d %d\n255\n' % (w, h) + bytes(out))
PY
for size in 20000x1920 5000x3000 8000x4800; do
  pamscale -xsize "${size%x*}" -ysize "${size#*x}" "$work/small.pgm" | pamtopam >"$work/$size.pam"
  pamtopnm "$work/$size.pam" | pnmtopng >"$work/$size.png"
done
pamflip -transpose "$work/20000x1920.pam" | pamtopnm | pnmtopng >"$work/1920x20000.png"

ours() { run_once "ours-$1" "$render" stereo-map "$work/$1.png" "$work/out.png" --seed 1; }
peer() { run_once "peer-$1" pamstereogram -planes=72,80 -randomseed=1 -quiet "$work/$1.pam"; }
for ((i = 0; i < runs; i++)); do
  ours 20000x1920
  ours 1920x20000
  for size in 5000x3000 8000x4800; do
    ours "$size"
    peer "$size"
  done
done

echo "stereo-map: medians of $runs runs taken in turn; CPU s (user + sys), wall s, peak RSS MB"
printf "%-12s %-16s %8s %8s %9s\n" size program cpu wall "peak MB"
row() {  # size program key
  read -r c w m < <(medians "$3")
  awk -v z="$1" -v p="$2" -v c="$c" -v w="$w" -v m="$m" \
    'BEGIN { printf "%-12s %-16s %8.3f %8.3f %9.1f\n", z, p, c, w, m / 1024 }'
}
for size in 20000x1920 1920x20000; do row "$size" ours "ours-$size"; done
for size in 5000x3000 8000x4800; do
  row "$size" ours "ours-$size"
  row "$size" pamstereogram "peer-$size"
done
read -r wide _ _ < <(medians ours-20000x1920)
read -r tall _ _ < <(medians ours-1920x20000)
read -r cpu _ mem < <(medians ours-8000x4800)
read -r peer_cpu _ peer_mem < <(medians peer-8000x4800)
echo
echo "Goals, measured in this run:"
awk -v a="$tall" -v b="$wide" 'BEGIN { printf "  tall / wide CPU (1920 x 20000 / 20000 x 1920): %.2f (goal 0.85 to 1.15)\n", a / b }'
awk -v a="$cpu" -v b="$peer_cpu" 'BEGIN { printf "  CPU at 8000 x 4800, ours / pamstereogram:   %.2f (goal below 1)\n", a / b }'
awk -v a="$mem" -v b="$peer_mem" 'BEGIN { printf "  peak RSS at 8000 x 4800: ours %.1f MB (goal under 16 MB), pamstereogram %.1f MB\n", a / 1024, b / 1024 }'
