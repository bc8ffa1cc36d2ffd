#!/usr/bin/env bash
# Our stereogram engine (quorvantis-render sirds) side by side with netpbm's pamstereogram on the
# same work: --dpi 100, eye separation 2.5 in, depth 0.333 (E = 250 px; separations 125 at the far
# plane, 100 at the near), black and white dots, no guide marks, seed 1.
#
#   pamstereogram:  pamstereogram -dpi=100 -eyesep=2.5 -depth=0.333 -randomseed=1 MAP.pgm
#                   (grey read as depth, brighter nearer; PAM out, BLACKANDWHITE, maxval 1)
#   ours:           quorvantis-render sirds MAP.pgm OUT.pbm --dpi 100 --eye-sep 2.5 --depth 0.333
#                   --seed 1 --no-guide [--oversample 1] [--threads 1]
#
# Quality, at 1600 and 8000 pixels wide: a sphere, a staircase (six flat levels) and a ramp, each
# W x W/4 (8000 x 2000), made here as 8-bit
# grey. Each stereogram (pamstereogram's converted with pnmtopng) is read back by
# `quorvantis-render decode --min-sep 100 --max-sep 125`, whose grey g means the separation
# 125 - g * 25 / 255. A pixel counts when both eyes see it (no nearer surface crosses either ray,
# by the true map) and it is more than 66 columns from either side and 3 rows from the top and the
# bottom (where the decoder cannot judge), on rows evenly spaced, at least 150 of them (every
# second row at 1600 wide, every thirteenth at 8000). "within" is the share of those pixels decoded within half a pixel of
# s(z) = round((1 - 0.333 z) 250 / (2 - 0.333 z)); "echo" the share decoded within half a pixel of
# another separation that the map holds and not of their own; "exact" the share within half a
# pixel of the separation before rounding, (1 - 0.333 z) 250 / (2 - 0.333 z), which oversampling
# draws and the rounded s(z) does not. Finer: "quarter" the share within a quarter of a pixel of
# the separation before rounding, and "error" the mean distance from it in pixels (the decoder's
# grey holds about a tenth of a pixel).
#
# Speed and memory, like for like: both read the same sphere map as a PGM (SIZE, 8000 x 4800 unless
# SIZE=WxH is set) and write black and white to a file, pamstereogram a PAM, ours a PBM (and, for
# the table, a PAM as pamstereogram writes it). CPU time (user + sys), wall time and peak resident
# memory of the whole process by /usr/bin/time, medians of RUNS runs taken in turn, each round
# running every command once. Ours on one thread (--threads 1) and on all (the default), at the
# default oversampling (4) and at --oversample 1. For PNG users, the whole pipeline
# `pngtopam map.png | pamstereogram | pnmtopng > o.png` (the CPU of all three processes) against
# `sirds map.png o.png --threads 1`. Each goal is printed on a "goal:" line, the ratio measured in
# this run beside its target, met or missed. Other work on the machine makes the figures vary from
# run to run; nothing here is asserted.
#
# Usage: BUILD_DIR [RUNS]   (BUILD_DIR holds quorvantis-render, a release build; QUALITY=0 leaves
# the quality part out)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/process_times.sh
source "$here/process_times.sh"
start_bench 5 "$@"
need_tools "$render" pamstereogram pamtopam pnmtopng pngtopam pamtopnm pamscale python3 /usr/bin/time
geometry=(--dpi 100 --eye-sep 2.5 --depth 0.333)
peer_geometry=(-dpi=100 -eyesep=2.5 -depth=0.333)
size=${SIZE:-8000x4800}

# An 8-bit grey PGM depth map: sphere, stairs or ramp.
make_map() {  # kind width height out.pgm
  python3 - "$@" <<'EOF'
import math, sys
kind, w, h, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
with open(out, 'wb') as f:
    f.write(b'P5\n%d %d\n255\n' % (w, h))
    if kind == 'stairs':
        f.write(bytes(min(5, x * 6 // w) * 51 for x in range(w)) * h)
    elif kind == 'ramp':
        f.write(bytes(x * 255 // (w - 1) for x in range(w)) * h)
    else:
        r = 0.42 * h
        for y in range(h):
            row = bytearray(w)
            dy = (y + 0.5 - h / 2) / r
            if dy * dy < 1:
                half = math.sqrt(1 - dy * dy) * r
                for x in range(max(0, int(w / 2 - half) - 1), min(w, int(w / 2 + half) + 2)):
                    d2 = ((x + 0.5 - w / 2) / r) ** 2 + dy * dy
                    if d2 < 1:
                        row[x] = round(255 * math.sqrt(1 - d2))
            f.write(row)
EOF
}

# For each decoded picture, the shares of visible pixels decoded right and as echoes: prints one
# line "within echo exact quarter error" a picture, in percent and pixels.
score() {  # map.pgm decoded.png...
  local map=$1 pgms=() i=0
  shift
  for png in "$@"; do
    pngtopam "$png" | pamtopnm >"$work/decoded$i.pgm"
    pgms+=("$work/decoded$i.pgm")
    i=$((i + 1))
  done
  python3 - "$map" "${pgms[@]}" <<'EOF'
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
greys = []
for path in sys.argv[2:]:
    dw, dh, grey = read_pgm(path)
    assert (w, h) == (dw, dh), 'decoded picture of another size'
    greys.append(grey)
mu, E, near, far = 0.333, 250.0, 100, 125
def sep(z): return round((1 - mu * z) * E / (2 - mu * z))
level = [sep(g / 255) for g in range(256)]
true_sep = [(1 - mu * g / 255) * E / (2 - mu * g / 255) for g in range(256)]
held = sorted({level[g] for g in set(truth)})
margin = far // 2 + 4
step = max(1, (h - 6) // 150)
# The pixels both eyes see, by the true map: (index, value) of each.
seen = []
for y in range(3, h - 3, step):
    row = truth[y * w:(y + 1) * w]
    top = max(row)
    for x in range(margin, w - margin):
        v = row[x]
        if top > v:  # is a nearer surface in either eye's way?
            z = v / 255
            t, hidden = 1, False
            while True:
                zt = z + 2 * (2 - mu * z) * t / (mu * E)
                if zt >= 1 or x - t < 0 or x + t >= w: break
                if row[x - t] / 255 >= zt or row[x + t] / 255 >= zt:
                    hidden = True
                    break
                t += 1
            if hidden: continue
        seen.append((y * w + x, v))
for grey in greys:
    within = echo = exact = quarter = 0
    error = 0.0
    for i, v in seen:
        s = far - grey[i] * (far - near) / 255
        off = abs(s - true_sep[v])
        error += off
        if off <= 0.5:
            exact += 1
        if off <= 0.25:
            quarter += 1
        if abs(s - level[v]) <= 0.5:
            within += 1
        elif any(abs(s - o) <= 0.5 for o in held):
            echo += 1
    n = len(seen)
    print('%.1f %.1f %.1f %.1f %.3f' % (100 * within / n, 100 * echo / n, 100 * exact / n,
                                       100 * quarter / n, error / n))
EOF
}

if [ "${QUALITY:-1}" != 0 ]; then
  for width in 1600 8000; do
    height=$((width / 4))
    echo "Quality at $width x $height (% of visible pixels): within half a pixel of s(z) / echo / exact"
    printf "%-8s %24s %24s %24s\n" map "ours --oversample 1" "ours, default" pamstereogram
    finer=()
    for kind in sphere stairs ramp; do
      make_map "$kind" "$width" "$height" "$work/$kind.pgm"
      "$render" sirds "$work/$kind.pgm" "$work/o1.png" "${geometry[@]}" --seed 1 --no-guide --oversample 1
      "$render" sirds "$work/$kind.pgm" "$work/o4.png" "${geometry[@]}" --seed 1 --no-guide
      pamstereogram "${peer_geometry[@]}" -randomseed=1 "$work/$kind.pgm" | pnmtopng >"$work/peer.png"
      for pic in o1 o4 peer; do
        "$render" decode "$work/$pic.png" "$work/dec-$pic.png" "${geometry[@]}" --min-sep 100 --max-sep 125
      done
      line=$(printf "%-8s" "$kind")
      fine=$line
      while read -r a b c d e; do
        line+=$(printf " %8s / %5s / %5s" "$a" "$b" "$c")
        fine+=$(printf " %14s / %7s" "$d" "$e")
      done < <(score "$work/$kind.pgm" "$work/dec-o1.png" "$work/dec-o4.png" "$work/dec-peer.png")
      echo "$line"
      finer+=("$fine")
    done
    echo "Finer: within a quarter of a pixel of the separation before rounding (%) / mean error (px)"
    printf "%-8s %24s %24s %24s\n" map "ours --oversample 1" "ours, default" pamstereogram
    printf "%s\n" "${finer[@]}"
    echo
  done
fi

echo "Speed and memory at $size (a sphere map; medians of $runs rounds, every command once a round):"
echo "CPU s (user+sys), wall s, peak RSS MB"
make_map sphere 1000 600 "$work/small.pgm"
pamscale -xsize "${size%x*}" -ysize "${size#*x}" "$work/small.pgm" >"$work/map.pgm"
pnmtopng "$work/map.pgm" >"$work/map.png"
ours=("$render" sirds "$work/map.pgm" - "${geometry[@]}" --seed 1 --no-guide)
keys=(peer o1t1 o4t1 o1all o4all o1t1pam o4t1pam pngpeer pngours start)
for ((i = 0; i < runs; i++)); do
  run_into peer "$work/peer.pam" pamstereogram "${peer_geometry[@]}" -randomseed=1 -quiet "$work/map.pgm"
  run_into o1t1 "$work/out.pbm" "${ours[@]}" --format pbm --threads 1 --oversample 1
  run_into o4t1 "$work/out.pbm" "${ours[@]}" --format pbm --threads 1
  run_into o1all "$work/out.pbm" "${ours[@]}" --format pbm --oversample 1
  run_into o4all "$work/out.pbm" "${ours[@]}" --format pbm
  run_into o1t1pam "$work/out.pam" "${ours[@]}" --format pam --threads 1 --oversample 1
  run_into o4t1pam "$work/out.pam" "${ours[@]}" --format pam --threads 1
  # shellcheck disable=SC2016  # $1 is the inner shell's: the map handed to it
  run_into pngpeer "$work/peer.png" bash -c 'pngtopam "$1" | pamstereogram -dpi=100 -eyesep=2.5 \
    -depth=0.333 -randomseed=1 -quiet | pnmtopng' pipeline "$work/map.png"
  run_into pngours "$work/out.png" "$render" sirds "$work/map.png" - --format png "${geometry[@]}" --seed 1 \
    --no-guide --threads 1
  # The process before it reads a byte: what its libraries cost at start.
  run_into start "$work/help.txt" "$render" --help
done
printf "%-58s %8s %8s %9s\n" program cpu wall "peak MB"
for key in "${keys[@]}"; do
  case $key in
    peer) label="pamstereogram, PGM to PAM" ;;
    o1t1) label="ours, --oversample 1, one thread, PGM to PBM" ;;
    o4t1) label="ours, default, one thread, PGM to PBM" ;;
    o1all) label="ours, --oversample 1, all threads, PGM to PBM" ;;
    o4all) label="ours, default, all threads, PGM to PBM" ;;
    o1t1pam) label="ours, --oversample 1, one thread, PGM to PAM" ;;
    o4t1pam) label="ours, default, one thread, PGM to PAM" ;;
    pngpeer) label="pngtopam | pamstereogram | pnmtopng (all three)" ;;
    pngours) label="ours, default, one thread, PNG to PNG" ;;
    start) label="ours, quorvantis-render --help (the process at start)" ;;
  esac
  read -r c w m < <(medians "$key")
  awk -v l="$label" -v c="$c" -v w="$w" -v m="$m" \
    'BEGIN { printf "%-58s %8.3f %8.3f %9.1f\n", l, c, w, m / 1024 }'
done
echo

# One goal line: what, ours and the peer's figures, the unit, and the target ratio as a fraction.
goal() {  # text ours peer unit numerator denominator
  awk -v t="$1" -v a="$2" -v b="$3" -v u="$4" -v n="$5" -v d="$6" 'BEGIN {
    r = a / b
    printf "goal: %s, ours / pamstereogram: %.3f / %.3f %s = %.2f (at most %s): %s\n", t, a, b, u,
      r, d == 1 ? n : n "/" d, r * d <= n ? "met" : "missed" }'
}
read -r pc pw pm < <(medians peer)
read -r c1 _ m1 < <(medians o1t1)
read -r c4 _ m4 < <(medians o4t1)
read -r _ w1 _ < <(medians o1all)
read -r _ w4 _ < <(medians o4all)
read -r gp _ _ < <(medians pngpeer)
read -r go _ _ < <(medians pngours)
goal "sirds CPU at $size, one thread, --oversample 1" "$c1" "$pc" s 1 3
goal "sirds CPU at $size, one thread, default" "$c4" "$pc" s 1 2
goal "sirds wall at $size, all threads, default" "$w4" "$pw" s 1 10
goal "sirds wall at $size, all threads, --oversample 1" "$w1" "$pw" s 1 10
peak=$(awk -v a="$m1" -v b="$m4" 'BEGIN { print (a > b ? a : b) / 1024 }')
goal "sirds peak memory at $size, one thread, the larger of default and --oversample 1" "$peak" \
  "$(awk -v p="$pm" 'BEGIN { print p / 1024 }')" MB 2 1
goal "sirds CPU at $size for PNG users, one thread, default, the PNG pipeline" "$go" "$gp" s 1 5
