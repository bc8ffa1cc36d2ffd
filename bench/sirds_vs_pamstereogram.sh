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
# which oversampling draws and the rounded s(z) does not.
#
# Speed and memory: CPU time (user + sys) and peak resident memory of the whole process by
# /usr/bin/time, best of RUNS, on a sphere map at 4000 x 2400 and 8000 x 4800. pamstereogram reads
# the map as PAM already (no PNG decoding). Our PNG input is limited to 16,777,216 pixels, so for
# 8000 x 4800 ours reads the 4000 x 2400 PNG with --width 8000 (nearest-neighbour scaled to the
# same 8000 x 4800 depth); it pays the PNG decoding and encoding. Ours at the default
# oversampling (4) on one thread, at --oversample 1 on one thread, and the wall time on all
# threads (--threads 0). Times vary from run to run; nothing here is asserted.
#
# Usage: BUILD_DIR [RUNS]   (BUILD_DIR holds quorvantis-render, a release build)
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
render="$build/quorvantis-render"
for tool in "$render" pamstereogram pamtopam pnmtopng pngtopam pamtopnm pamscale python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

# Shares of visible pixels decoded right and as echoes: prints "within echo" in percent.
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
counted = within = echo = exact = 0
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
        if abs(s - (1 - mu * z) * E / (2 - mu * z)) <= 0.5:
            exact += 1
        if abs(s - level[row[x]]) <= 0.5:
            within += 1
        elif any(abs(s - o) <= 0.5 for o in held):
            echo += 1
print('%.1f %.1f %.1f' % (100 * within / counted, 100 * echo / counted, 100 * exact / counted))
EOF
}

echo "Quality (960 x 480, % of visible pixels): within half a pixel of s(z) / echo / exact"
printf "%-8s %24s %24s %24s\n" map "ours --oversample 1" "ours (oversample 4)" pamstereogram
for kind in sphere stairs ramp; do
  make_map "$kind" 960 480 "$work/$kind.pgm"
  pnmtopng "$work/$kind.pgm" >"$work/$kind.png"
  pamtopam <"$work/$kind.pgm" >"$work/$kind.pam"
  "$render" sirds "$work/$kind.png" "$work/o1.png" "${geometry[@]}" --seed 1 --no-guide --oversample 1
  "$render" sirds "$work/$kind.png" "$work/o4.png" "${geometry[@]}" --seed 1 --no-guide
  pamstereogram "${peer_geometry[@]}" -randomseed=1 "$work/$kind.pam" | pnmtopng >"$work/peer.png"
  line=$(printf "%-8s" "$kind")
  for pic in o1 o4 peer; do
    "$render" decode "$work/$pic.png" "$work/dec.png" "${geometry[@]}" --min-sep 100 --max-sep 125
    read -r a b c < <(score "$work/$kind.pgm" "$work/dec.png")
    line+=$(printf " %8s / %5s / %5s" "$a" "$b" "$c")
  done
  echo "$line"
done

# Best (smallest) of RUNS: CPU seconds, wall seconds and peak kilobytes of one command line.
measure() {  # command...
  local best_cpu="" best_wall="" best_mem=""
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -o "$work/time" -f "%U %S %e %M" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    read -r u s e m <"$work/time"
    cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
    if [ -z "$best_wall" ] || awk -v a="$e" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$e; fi
    if [ -z "$best_mem" ] || [ "$m" -lt "$best_mem" ]; then best_mem=$m; fi
  done
  echo "$best_cpu $best_wall $best_mem"
}

echo
echo "Speed and memory (sphere map; best of $runs): CPU s (user+sys), wall s, peak RSS MB"
printf "%-12s %-34s %8s %8s %10s\n" size program cpu wall "peak MB"
make_map sphere 1000 600 "$work/small.pgm"
pamscale -xsize 4000 -ysize 2400 "$work/small.pgm" | pamtopam >"$work/s4000.pam"
pamscale -xsize 8000 -ysize 4800 "$work/small.pgm" | pamtopam >"$work/s8000.pam"
pamtopnm "$work/s4000.pam" | pnmtopng >"$work/s4000.png"
for size in 4000x2400 8000x4800; do
  if [ "$size" = 4000x2400 ]; then pam="$work/s4000.pam"; width=(); else pam="$work/s8000.pam"; width=(--width 8000); fi
  ours=("$render" sirds "$work/s4000.png" "$work/out.png" "${geometry[@]}" --seed 1 --no-guide "${width[@]}")
  row() {  # label cpu wall mem
    awk -v z="$size" -v l="$1" -v c="$2" -v w="$3" -v m="$4" \
      'BEGIN { printf "%-12s %-34s %8.2f %8.2f %10.1f\n", z, l, c, w, m / 1024 }'
  }
  read -r c w m < <(measure pamstereogram "${peer_geometry[@]}" -randomseed=1 -quiet "$pam")
  row pamstereogram "$c" "$w" "$m"
  read -r c w m < <(measure "${ours[@]}" --threads 1)
  row "ours, oversample 4, --threads 1" "$c" "$w" "$m"
  read -r c w m < <(measure "${ours[@]}" --threads 1 --oversample 1)
  row "ours, oversample 1, --threads 1" "$c" "$w" "$m"
  read -r c w m < <(measure "${ours[@]}" --threads 0)
  row "ours, oversample 4, all threads" "$c" "$w" "$m"
done
