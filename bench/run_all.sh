#!/usr/bin/env bash
# Runs every benchmark of a release build: the Google Benchmark programs, the window's CPU cost
# (idle and under pointer motion, beside the least SDL program), its start-up time and its print
# key, the side-by-side measurements against pamstereogram (the program's rule, stereo-map's
# speed and memory on large maps, and the sirds engine's quality, speed and memory), stereo-map
# on a wide map against its transpose (stereo_map_shapes.sh), the engine's oversampled dots
# against its whole-pixel ones (sirds_quality), and the 3D models' read, render and turntable as
# whole processes (model_times.sh). A benchmark states each goal it measures on a line starting
# "goal:", the figure beside its anchor measured in the same run; they are listed again at the
# end.
set -u
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for b in "$build"/bench/*_bench "$build"/bench/sirds_quality; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
for s in "$here"/window_cpu.sh "$here"/idle_sound_cpu.sh "$here"/startup_frame.sh \
    "$here"/print_key.sh "$here"/render_vs_pamstereogram.sh "$here"/stereo_map_shapes.sh \
    "$here"/sirds_vs_pamstereogram.sh "$here"/model_times.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s" "$build" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
echo "== goals (figure / anchor = ratio, measured above)"
grep '^goal:' "$log" | sed 's/^goal: /  /'
exit $status
