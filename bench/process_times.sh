# shellcheck shell=bash disable=SC2034  # $runs and $render are the caller's
# Sourced by the side-by-side benchmarks: whole-process figures of command lines, run in turn so
# that the machine's ups and downs fall on every one of them alike.
#
#   run_once KEY COMMAND...   runs the command once under /usr/bin/time (its output thrown away)
#                             and keeps "cpu wall peak" for KEY: CPU seconds (user + system),
#                             wall seconds, peak resident kilobytes
#   medians KEY               prints the medians of what KEY kept: "cpu wall peak"
#
#   start_bench RUNS [BUILD_DIR [RUNS]]
#                             the script's arguments: $build (build/release by default) and its
#                             $render (quorvantis-render), $runs (the first RUNS by default);
#                             and the scratch folder $work, removed when the script ends
#   need_tools TOOL...        stops the script, naming it, when a tool is missing
#
# The caller runs run_once for each of its keys, round after round. Nothing here is a verdict:
# times vary from run to run and are never asserted.

start_bench() {  # default-runs [build-dir [runs]]
  build=${2:-build/release}
  runs=${3:-$1}
  render="$build/quorvantis-render"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

need_tools() {  # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
  done
}
run_once() {  # key command...
  local key=$1
  shift
  /usr/bin/time -o "$work/time" -f "%U %S %e %M" "$@" >/dev/null 2>&1 || {
    echo "failed: $*" >&2
    exit 1
  }
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$work/time" >>"$work/$key.runs"
}

medians() {  # key
  local column out=""
  for column in 1 2 3; do
    out+="$(cut -d' ' -f"$column" "$work/$1.runs" | sort -g |
      awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m }') "
  done
  echo "${out% }"
}
