#!/usr/bin/env bash
# Our stereogram engine (quorvantis-render sirds) side by side with netpbm's pamstereogram, at the
# same geometry: --dpi 100, eye separation 2.5 in, depth 0.333 (E = 250 px; separations 125 at the
# far plane, 100 at the near), black and white dots, no guide marks, seed 1.
#
#   pamstereogram:  pamstereogram -dpi=100 -eyesep=2.5 -depth=0.333 -randomseed=1 MAP.pam
#                   (grey read as depth, brighter nearer; PAM out, BLACKANDWHITE, maxval 1)
#   ours:           quorvantis-render sirds MAP.png OUT.png --dpi 100 --eye-sep 2.5 --depth 0.333
#                   --seed 1 --no-guide [--oversample 1] [--threads 1]
#
# Quality: a sphere, a staircase (six flat levels) and a ramp, 960 x 480, made here as 8-bit grey.
# Each stereogram (pamstereogram's converted with pnmtopng) is read back by
# `quorvantis-render decode --min-sep 100 --max-sep 125`, whose grey g means the separation
# 125 - g * 25 / 255. A pixel counts when both eyes see it (no nearer surface crosses either ray,
# by the true map) and it is more than 66 columns from either side and 3 rows from the top and the
# bottom (where the decoder cannot judge). "within" is the share of those pixels decoded within
# half a pixel of s(z) = round((1 - 0.333 z) 250 / (2 - 0.333 z)); "echo" the share decoded
# within half a pixel of another separation that the map holds and not of their own; "exact" the
# share within half a pixel of the separation before rounding, (1 - 0.333 z) 250 / (2 - 0.333 z),
# which oversampling draws and the rounded s(z) does not. Finer: "quarter" the share within a
# quarter of a pixel of the separation before rounding, and "error" the mean distance from it in
# pixels (the decoder's grey holds about a tenth of a pixel).
#
# Speed and memory: CPU time (user + sys), wall time and peak resident memory of the whole
# process by /usr/bin/time, medians of RUNS runs taken in turn, on a sphere map at 4000 x 2400 and
# 8000 x 4800. pamstereogram reads the map as PAM already (no PNG decoding) and writes PAM; ours
# reads the PNG a row at a time and writes a PNG, paying the decoding and encoding. Ours at the
# default oversampling (4) on one thread, at --oversample 1 on one thread, and on all threads
# (--threads 0). The goals, printed as ratios measured in the same run: CPU on one thread at most
# a third of pamstereogram's, wall time on all threads at most a tenth, peak memory at most twice.
# Times vary from run to run; nothing here is asserted.
#
# Usage: BUILD_DIR [RUNS]   (BUILD_DIR holds quorvantis-render, a release build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/process_times.sh
source "$here/process_times.sh"
start_bench 5 "$@"
need_tools "$render" pamstereogram pamtopam pnmtopng pngtopam pamtopnm pamscale python3 /usr/bin/time
geometry=(--dpi 100 --eye-sep 2.5 --depth 0.333)
peer_geometry=(-dpi=100 -eyesep=2.5 -depth=0.333)

# An 8-bit grey PGM depth map: sphere, stairs or ramp.
make_map() {  # kind width height out.pgm
  python3 - "$@" <<'EOF'
import math, sys
kind, w, h, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rows = []
for y in range(h):
    if kind == 'sphere':
        r = 0.42 * h
        row = bytearray(w)
        for x in range(w):
            d2 = ((x + 0.5 - w / 2) ** 2 + (y + 0.5 - h / 2) ** 2) / (r * r)
            if d2 < 1:
                row[x] = round(255 * math.sqrt(1 - d2))
    elif kind == 'stairs':
        row = bytearray(min(5, x * 6 // w) * 51 for x in range(w))
    else:
        row = bytearray(x * 255 // (w - 1) for x in range(w))
    rows.append(bytes(row))
with open(out, 'wb') as f:
    f.write(b'P5\n%d %d\n255\n' % (w, h))
    f.write(b''.join(rows))
EOF
}

# Shares of visible pixels decoded right and as echoes: prints "within echo exact quarter" in
# percent and "error" in pixels.
score() {  # map.pgm decoded.png
  pngtopam "$2" | pamtopnm >"$work/decoded.pgm"
  python3 - "$1" "$work/decoded.pgm" <<'EOF'
import sys
def read_pgm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        start = pos
        while not data[pos:pos + 1].isspace(): pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h]
w, h, truth = read_pgm(sys.argv[1])
dw, dh, grey = read_pgm(sys.argv[2])
assert (w, h) == (dw, dh), 'decoded picture of another size'
mu, E, near, far = 0.333, 250.0, 100, 125
def sep(z): return round((1 - mu * z) * E / (2 - mu * z))
level = [sep(g / 255) for g in range(256)]
held = sorted({level[g] for g in set(truth)})
counted = within = echo = exact = quarter = 0
error = 0.0
margin = far // 2 + 4
for y in range(3, h - 3):
    row = truth[y * w:(y + 1) * w]
    top = max(row)
    for x in range(margin, w - margin):
        z = row[x] / 255
        if top > row[x]:  # is a nearer surface in either eye's way?
            t, hidden = 1, False
            while True:
                zt = z + 2 * (2 - mu * z) * t / (mu * E)
                if zt >= 1 or x - t < 0 or x + t >= w: break
                if row[x - t] / 255 >= zt or row[x + t] / 255 >= zt:
                    hidden = True
                    break
                t += 1
            if hidden: continue
        counted += 1
        s = far - grey[y * w + x] * (far - near) / 255
        off = abs(s - (1 - mu * z) * E / (2 - mu * z))
        error += off
        if off <= 0.5:
            exact += 1
        if off <= 0.25:
            quarter += 1
        if abs(s - level[row[x]]) <= 0.5:
            within += 1
        elif any(abs(s - o) <= 0.5 for o in held):
            echo += 1
print('%.1f %.1f %.1f %.1f %.3f' % (100 * within / counted, 100 * echo / counted,
                                   100 * exact / counted, 100 * quarter / counted, error / counted))
EOF
}

echo "Quality (960 x 480, % of visible pixels): within half a pixel of s(z) / echo / exact"
printf "%-8s %24s %24s %24s\n" map "ours --oversample 1" "ours (oversample 4)" pamstereogram
finer=()
for kind in sphere stairs ramp; do
  make_map "$kind" 960 480 "$work/$kind.pgm"
  pnmtopng "$work/$kind.pgm" >"$work/$kind.png"
  pamtopam <"$work/$kind.pgm" >"$work/$kind.pam"
  "$render" sirds "$work/$kind.png" "$work/o1.png" "${geometry[@]}" --seed 1 --no-guide --oversample 1
  "$render" sirds "$work/$kind.png" "$work/o4.png" "${geometry[@]}" --seed 1 --no-guide
  pamstereogram "${peer_geometry[@]}" -randomseed=1 "$work/$kind.pam" | pnmtopng >"$work/peer.png"
  line=$(printf "%-8s" "$kind")
  fine=$line
  for pic in o1 o4 peer; do
    "$render" decode "$work/$pic.png" "$work/dec.png" "${geometry[@]}" --min-sep 100 --max-sep 125
    read -r a b c d e < <(score "$work/$kind.pgm" "$work/dec.png")
    line+=$(printf " %8s / %5s / %5s" "$a" "$b" "$c")
    fine+=$(printf " %14s / %7s" "$d" "$e")
  done
  echo "$line"
  finer+=("$fine")
done
echo
echo "Finer: within a quarter of a pixel of the separation before rounding (%) / mean error (px)"
printf "%-8s %24s %24s %24s\n" map "ours --oversample 1" "ours (oversample 4)" pamstereogram
printf "%s\n" "${finer[@]}"

echo
echo "Speed and memory (sphere map; medians of $runs runs taken in turn): CPU s (user+sys), wall s,"
echo "peak RSS MB"
make_map sphere 1000 600 "$work/small.pgm"
sizes=(4000x2400 8000x4800)
for size in "${sizes[@]}"; do
  pamscale -xsize "${size%x*}" -ysize "${size#*x}" "$work/small.pgm" | pamtopam >"$work/$size.pam"
  pamtopnm "$work/$size.pam" | pnmtopng >"$work/$size.png"
done
for ((i = 0; i < runs; i++)); do
  for size in "${sizes[@]}"; do
    ours=("$render" sirds "$work/$size.png" "$work/out.png" "${geometry[@]}" --seed 1 --no-guide)
    run_once "peer-$size" pamstereogram "${peer_geometry[@]}" -randomseed=1 -quiet "$work/$size.pam"
    run_once "o4t1-$size" "${ours[@]}" --threads 1
    run_once "o1t1-$size" "${ours[@]}" --threads 1 --oversample 1
    run_once "o4all-$size" "${ours[@]}" --threads 0
  done
done
printf "%-12s %-34s %8s %8s %9s\n" size program cpu wall "peak MB"
for size in "${sizes[@]}"; do
  for key in peer o4t1 o1t1 o4all; do
    case $key in
      peer) label=pamstereogram ;;
      o4t1) label="ours, oversample 4, --threads 1" ;;
      o1t1) label="ours, oversample 1, --threads 1" ;;
      o4all) label="ours, oversample 4, all threads" ;;
    esac
    read -r c w m < <(medians "$key-$size")
    awk -v z="$size" -v l="$label" -v c="$c" -v w="$w" -v m="$m" \
      'BEGIN { printf "%-12s %-34s %8.2f %8.2f %9.1f\n", z, l, c, w, m / 1024 }'
  done
done
echo
echo "Goals, ours / pamstereogram measured in this run:"
printf "%-12s %-22s %-22s %-22s %s\n" size "CPU, --threads 1" "CPU, oversample 1" "wall, all threads" "peak RSS, --threads 1 / all"
for size in "${sizes[@]}"; do
  read -r pc pw pm < <(medians "peer-$size")
  read -r c4 _ m4 < <(medians "o4t1-$size")
  read -r c1 _ _ < <(medians "o1t1-$size")
  read -r _ wa ma < <(medians "o4all-$size")
  awk -v z="$size" -v pc="$pc" -v pw="$pw" -v pm="$pm" -v c4="$c4" -v c1="$c1" -v wa="$wa" \
    -v m4="$m4" -v ma="$ma" 'BEGIN {
      printf "%-12s %-22s %-22s %-22s %.2f / %.2f (goal 2)\n", z,
        sprintf("%.2f (goal 0.33)", c4 / pc), sprintf("%.2f", c1 / pc),
        sprintf("%.3f (goal 0.10)", wa / pw), m4 / pm, ma / pm }'
done
# The same ratios at the poster size as goal lines, for the list `make bench` ends with.
read -r pc pw pm < <(medians "peer-8000x4800")
read -r c4 _ m4 < <(medians "o4t1-8000x4800")
read -r c1 _ _ < <(medians "o1t1-8000x4800")
read -r _ wa ma < <(medians "o4all-8000x4800")
awk -v pc="$pc" -v pw="$pw" -v pm="$pm" -v c4="$c4" -v c1="$c1" -v wa="$wa" -v m4="$m4" \
  -v ma="$ma" 'BEGIN {
    printf "goal: sirds CPU at 8000x4800, one thread, ours / pamstereogram: %.2f / %.2f s = %.2f (at most 0.33)\n", c4, pc, c4 / pc
    printf "goal: sirds CPU at 8000x4800, one thread, --oversample 1, ours / pamstereogram: %.2f / %.2f s = %.2f (at most 0.33)\n", c1, pc, c1 / pc
    printf "goal: sirds wall at 8000x4800, all threads, ours / pamstereogram: %.2f / %.2f s = %.2f (at most 0.10)\n", wa, pw, wa / pw
    printf "goal: sirds peak memory at 8000x4800, one thread, ours / pamstereogram: %.1f / %.1f MB = %.2f (at most 2)\n", m4 / 1024, pm / 1024, m4 / pm
    printf "goal: sirds peak memory at 8000x4800, all threads, ours / pamstereogram: %.1f / %.1f MB = %.2f (at most 2)\n", ma / 1024, pm / 1024, ma / pm }'
