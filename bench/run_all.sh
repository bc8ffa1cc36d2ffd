#!/usr/bin/env bash
# Runs every benchmark of a release build: the Google Benchmark programs, the idle cost and the
# start-up time of the real window, and the side-by-side measurements against pamstereogram (the
# program's rule, stereo-map's speed and memory on large maps, and the sirds engine's quality,
# speed and memory).
set -u
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
for s in "$here"/idle_cpu.sh "$here"/startup_frame.sh "$here"/render_vs_pamstereogram.sh \
    "$here"/stereo_map_bench.sh "$here"/sirds_vs_pamstereogram.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s" "$build" || status=1
done
exit $status
