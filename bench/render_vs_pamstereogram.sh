#!/usr/bin/env bash
# Whole-process cost of our generator's rule on a depth map against netpbm's pamstereogram: both
# sides read the same grey depth map (a stepped pyramid of levels 0..8) from the same PNG and write
# a black-and-white stereogram as PNG.
#
#   pamstereogram:  pngtopam MAP.png | pamstereogram -planes=72,80 -randomseed=1 | pnmtopng
#                   (repeat distance 80 at level 0 down to 72 at level 8: 9 depth levels)
#   ours:           quorvantis-render stereo-map MAP.png OUT.png --seed 1
#                   (repeat distance 80 - L at level L, the same 80..72)
#
# Our picture is the generator's field over the map: 80 x ceil((W - 1) / 80) + 80 by
# 80 x ceil((H - 1) / 80) pixels, the 80 more columns being the tile the rows start from; each row
# prints both sizes. Maps: the canvas's 401 x 241; a square, a wide and a tall one of about the
# same pixels (3100 x 3100, 16000 x 600, 600 x 16000); and a poster of 8000 x 4800.
#
# For each pipeline: CPU seconds (user + system of every process in it, from wait4, GNU time's
# own fraction of a millisecond included), wall seconds from its start to the end of its last
# process, and peak memory: the sum of the peak resident sizes of its processes as GNU time
# reports them, since they run at the same time (for ours, one process, its own peak). Runs
# are interleaved (each run goes through every map, both sides, in alternating order) and each
# figure is the median over the runs. A map the program refuses is reported as refused. Lines
# starting "goal:" are the ratios bench/run_all.sh lists at the end.
# Usage: BUILD_DIR [RUNS]   (default build/release, 5 runs)
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
render="$build/quorvantis-render"
for tool in "$render" pamstereogram pngtopam pnmtopng python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$work" "$runs" <<'EOF'
import os, statistics, struct, subprocess, sys, time

render, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
# Each process is started by GNU time, whose report of its peak memory starts from time's own
# small footprint (about 1 MB); a process started straight from here would count this script's.
Time = "/usr/bin/time"
maps = [("canvas", 401, 241), ("square", 3100, 3100), ("wide", 16000, 600), ("tall", 600, 16000),
        ("poster", 8000, 4800)]


def make_map(w, h, out):
    """The stepped pyramid as an 8-bit grey PNG: level L = min(distance to an edge / step, 8) at
    grey L * 255 / 8, which the depth import reads as colour 16 - L and pamstereogram as depth
    L / 8; step is a twentieth of the shorter side."""
    step = max(1, min(w, h) // 20)
    across = bytes(min(min(x, w - 1 - x) // step, 8) for x in range(w))
    tables = [bytes(min(v, level) * 255 // 8 for v in range(256)) for level in range(9)]
    pgm = out + ".pgm"
    with open(pgm, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        for y in range(h):
            f.write(across.translate(tables[min(min(y, h - 1 - y) // step, 8)]))
    with open(pgm, "rb") as source, open(out, "wb") as sink:
        subprocess.run(["pnmtopng"], stdin=source, stdout=sink, check=True)
    os.remove(pgm)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def run_pipeline(stages, out):
    """Runs the stages as a pipeline into OUT; (cpu s, wall s, peak MB) or None if any failed."""
    start = time.perf_counter()
    processes, source = [], subprocess.DEVNULL
    sink = open(out, "wb")
    peaks = [os.path.join(work, "peak%d" % i) for i in range(len(stages))]
    for i, argv in enumerate(stages):
        last = i == len(stages) - 1
        p = subprocess.Popen([Time, "-f", "%M", "-o", peaks[i], *argv], stdin=source,
                             stdout=sink if last else subprocess.PIPE, stderr=subprocess.DEVNULL)
        if source is not subprocess.DEVNULL:
            source.close()
        source = p.stdout
        processes.append(p)
    sink.close()
    cpu, peak_kb, ok = 0.0, 0, True
    for p in processes:
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        ok = ok and p.returncode == 0
        cpu += usage.ru_utime + usage.ru_stime
    wall = time.perf_counter() - start
    for path in peaks:
        with open(path) as f:
            peak_kb += int(f.read().split()[-1])
    return (cpu, wall, peak_kb / 1024) if ok else None


def peer(map_png, out):
    return [["pngtopam", map_png], ["pamstereogram", "-planes=72,80", "-randomseed=1"],
            ["pnmtopng"]], out


def ours(map_png, out):
    return [[render, "stereo-map", map_png, "-", "--seed", "1"]], out


sides = [("ours", ours), ("pamstereogram", peer)]
for name, w, h in maps:
    make_map(w, h, os.path.join(work, name + ".png"))
figures = {(m[0], s[0]): [] for m in maps for s in sides}
refused = set()
for run in range(runs):
    for m, (name, w, h) in enumerate(maps):
        order = sides if (run + m) % 2 == 0 else sides[::-1]
        for side, make in order:
            if (name, side) in refused:
                continue
            stages, out = make(os.path.join(work, name + ".png"),
                               os.path.join(work, "%s-%s.png" % (name, side)))
            result = run_pipeline(stages, out)
            if result is None:
                refused.add((name, side))
            else:
                figures[(name, side)].append(result)

median = statistics.median


def med(name, side, i):
    values = figures[(name, side)]
    return median(v[i] for v in values) if values and (name, side) not in refused else None


def cell(value, form):
    return form % value if value is not None else "refused"


print("Medians of %d interleaved runs, whole pipelines: CPU s (user + system, all processes), "
      "wall s, peak MB (sum of the processes' peaks); ratio of CPU, ours / pamstereogram" % runs)
print("%-17s %-13s %-13s %8s %8s %8s   %8s %8s %8s   %6s" % (
    "map", "ours out", "peer out", "CPU", "wall", "MB", "CPU", "wall", "MB", "ratio"))
for name, w, h in maps:
    row = []
    for side, _ in sides:
        size = png_size(os.path.join(work, "%s-%s.png" % (name, side)))
        row.append("%dx%d" % size if size and (name, side) not in refused else "-")
    cells = []
    for side, _ in sides:
        cells += [cell(med(name, side, 0), "%8.3f"), cell(med(name, side, 1), "%8.3f"),
                  cell(med(name, side, 2), "%8.1f")]
    a, b = med(name, "ours", 0), med(name, "pamstereogram", 0)
    ratio = "%6.2f" % (a / b) if a is not None and b else "     -"
    print("%-17s %-13s %-13s %8s %8s %8s   %8s %8s %8s   %s" % (
        "%s %dx%d" % (name, w, h), row[0], row[1], *cells, ratio))

wide, tall = med("wide", "ours", 0), med("tall", "ours", 0)
if wide is not None and tall is not None:
    print("goal: stereo-map CPU, tall / wide map of the same pixels: %.3f / %.3f s = %.2f "
          "(within 15 %%)" % (tall, wide, tall / wide))
    # The field the rule writes is padded unevenly across and down, so the two maps' pictures
    # differ in size: the same ratio for each pixel written.
    (ww, wh), (tw, th) = (png_size(os.path.join(work, n + "-ours.png")) for n in ("wide", "tall"))
    print("goal: stereo-map CPU for each pixel written, tall / wide: %.1f / %.1f ns = %.2f "
          "(within 15 %%)" % (1e9 * tall / (tw * th), 1e9 * wide / (ww * wh),
                              (tall / (tw * th)) / (wide / (ww * wh))))
poster, poster_peer = med("poster", "ours", 0), med("poster", "pamstereogram", 0)
if poster is not None and poster_peer:
    print("goal: stereo-map CPU at 8000x4800, ours / pamstereogram: %.3f / %.3f s = %.2f "
          "(under 1)" % (poster, poster_peer, poster / poster_peer))
else:
    print("goal: stereo-map CPU at 8000x4800, ours / pamstereogram: ours refused the map "
          "(under 1)")
peaks = [(med(n, "ours", 2), n) for n, _, _ in maps if med(n, "ours", 2) is not None]
if peaks:
    top, where = max(peaks)
    print("goal: stereo-map peak memory, largest over the maps it takes (%s) / 16 MB: %.1f / 16 "
          "= %.2f (under 1)" % (where, top, top / 16))
EOF
