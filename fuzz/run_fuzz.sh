#!/usr/bin/env bash
# Runs every fuzz target for a bounded time with its seed corpus. Usage: run_fuzz.sh BUILD_DIR
# SECONDS [TARGET...]. New inputs that reach new code collect in BUILD_DIR/fuzz-corpus/TARGET,
# crashes in BUILD_DIR/fuzz-artifacts, each run's output in BUILD_DIR/fuzz-logs; the first target
# that finds a crash fails the run and shows its report.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(drawing_file image_block icon_file help_file replay_script depth_png)
here=$(cd "$(dirname "$0")" && pwd)

for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  case $target in
    drawing_file) options+=(-max_len=49300) ;;
    image_block) options+=(-max_len=8192) ;;
    # A bad icon file writes its console message every time: keep libFuzzer's own lines only.
    icon_file) options+=(-max_len=4200 -close_fd_mask=2) ;;
    help_file) options+=(-max_len=8192) ;;
    replay_script) options+=(-max_len=4096 -dict="$here/replay_script.dict") ;;
    depth_png) options+=(-max_len=4096 -dict="$here/depth_png.dict") ;;
  esac
  log=$build/fuzz-logs/$target.log
  mkdir -p "$(dirname "$log")"
  status=0
  "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$build/fuzz-seeds/$target" >"$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    grep -v -E '^(#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|[[:space:]]+NEW_FUNC)' "$log" >&2
    echo "fuzz_$target failed (exit $status): the input is in $artifacts, the log in $log" >&2
    exit 1
  fi
  echo "fuzz_$target, ${seconds}s: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)"
done
