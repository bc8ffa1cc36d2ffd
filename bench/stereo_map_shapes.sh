#!/usr/bin/env bash
# stereo-map's CPU on a wide map and on its transpose: 16000 x 600 against 600 x 16000, the same
# pixels, the stepped pyramid of bench/render_vs_pamstereogram.sh (levels 0..8). The wide map's
# field is 16080 x 640 and the tall one's 720 x 16000, so the wide picture has fewer pixels.
#
# Whole processes, CPU seconds (user + system, from wait4), medians of RUNS interleaved runs, the
# two maps in alternating order. Each map is given as the PNG pnmtopng writes and as a raw PGM,
# and each picture written as a PNG and as a PBM, so that the lines show where the cost lies:
# decoding the map, the rule's sweep, or encoding the picture. The first line is the user's case,
# PNG in and out; its ratio is the goal.
#
# What perf showed: the sweep costs the same on both maps (it visits each map pixel once), and
# the rows written cost by their pixels. What is left is zlib's inflating of the wide map's PNG:
# pnmtopng codes its long rows of one grey as copies of the byte before, which zlib makes a byte
# at a time, each byte waiting for the one just written (about 10 ms a run here against 1 ms for
# the tall map, whose rows are copies of the row above); no setting of ours changes that. The PBM
# writer's packing was the other difference, a branch a pixel that cost the tall picture a third
# more; it packs without one now.
# Usage: BUILD_DIR [RUNS]   (default build/release, 9 runs)
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
render="$build/quorvantis-render"
for tool in "$render" pnmtopng python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$render" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys

render, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
maps = [("wide", 16000, 600), ("tall", 600, 16000)]


def make_map(w, h, stem):
    """The stepped pyramid: level L = min(distance to an edge / step, 8) at grey L * 255 / 8, step
    a twentieth of the shorter side; as a raw PGM and as pnmtopng's PNG of it."""
    step = max(1, min(w, h) // 20)
    across = bytes(min(min(x, w - 1 - x) // step, 8) for x in range(w))
    tables = [bytes(min(v, level) * 255 // 8 for v in range(256)) for level in range(9)]
    with open(stem + ".pgm", "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        for y in range(h):
            f.write(across.translate(tables[min(min(y, h - 1 - y) // step, 8)]))
    with open(stem + ".pgm", "rb") as source, open(stem + ".png", "wb") as sink:
        subprocess.run(["pnmtopng"], stdin=source, stdout=sink, check=True)


def cpu(argv):
    """CPU seconds of one run of argv, which must succeed."""
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s: %s" % (" ".join(argv), p.stderr.read().decode()))
    return usage.ru_utime + usage.ru_stime


for name, w, h in maps:
    make_map(w, h, os.path.join(work, name))
cases = [("png", "png"), ("pgm", "png"), ("png", "pbm"), ("pgm", "pbm")]
times = {(name, c): [] for name, _, _ in maps for c in cases}
for run in range(runs):
    for i, case in enumerate(cases):
        order = maps if (run + i) % 2 == 0 else maps[::-1]
        for name, _, _ in order:
            source = os.path.join(work, "%s.%s" % (name, case[0]))
            out = os.path.join(work, "out.%s" % case[1])
            times[(name, case)].append(
                cpu([render, "stereo-map", source, out, "--seed", "1"]))

print("stereo-map CPU s, medians of %d interleaved runs: wide 16000x600 (field 16080x640), "
      "tall 600x16000 (field 720x16000)" % runs)
print("%-16s %8s %8s %12s" % ("map in, out", "wide", "tall", "wide / tall"))
median = statistics.median
for case in cases:
    wide, tall = median(times[("wide", case)]), median(times[("tall", case)])
    print("%-16s %8.3f %8.3f %12.2f" % ("%s in, %s out" % case, wide, tall, wide / tall))
wide, tall = median(times[("wide", cases[0])]), median(times[("tall", cases[0])])
print("goal: stereo-map CPU, wide / tall map (16000x600 / 600x16000), PNG in and out: "
      "%.3f / %.3f s = %.2f (within 15 %%)" % (wide, tall, wide / tall))
PY
