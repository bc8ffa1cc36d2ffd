# shellcheck shell=bash disable=SC2034  # $runs and $render are the caller's
# Sourced by the side-by-side benchmarks: whole-process figures of command lines, run in turn so
# that the machine's ups and downs fall on every one of them alike.
#
#   run_once KEY COMMAND...   runs the command once under /usr/bin/time (its output thrown away)
#                             and keeps "cpu wall peak" for KEY: CPU seconds (user + system),
#                             wall seconds, peak resident kilobytes
#   run_into KEY FILE COMMAND...
#                             the same with the command's standard output written to FILE, as a
#                             user's "> FILE", and its times to the tenth of a millisecond: the
#                             CPU the kernel counts for the process and all it waited for (a
#                             shell's pipeline too), which GNU time prints rounded to 10 ms; the
#                             peak as GNU time gives it (the largest process's), since it starts
#                             the command from its own small process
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

run_into() {  # key file command...
  local key=$1 file=$2
  shift 2
  python3 - "$file" "$work/peak" /usr/bin/time -o "$work/peak" -f %M "$@" >>"$work/$key.runs" <<'EOF' || {
import os, sys, time
out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
peak = sys.argv.pop(2)
null = os.open(os.devnull, os.O_WRONLY)
start = time.perf_counter()
pid = os.fork()
if pid == 0:
    os.dup2(out, 1)
    os.dup2(null, 2)
    try:
        os.execvp(sys.argv[2], sys.argv[2:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    sys.exit(1)
print('%.4f %.4f %d' % (usage.ru_utime + usage.ru_stime, wall, int(open(peak).read().split()[-1])))
EOF
    echo "failed: $*" >&2
    exit 1
  }
}

medians() {  # key
  local column out=""
  for column in 1 2 3; do
    out+="$(cut -d' ' -f"$column" "$work/$1.runs" | sort -g |
      awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m }') "
  done
  echo "${out% }"
}
