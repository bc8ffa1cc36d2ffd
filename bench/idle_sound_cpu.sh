#!/usr/bin/env bash
# What the real window costs at rest with a sound device and without one, under a virtual X
# server: CPU seconds used in 10 s with the pointer resting on the canvas of the work screen (the
# threads' time on a processor, from /proc/PID/task/*/schedstat), once with SDL's dummy audio
# driver (a sound device that plays nothing, woken as a desktop's sound server wakes it) and once
# with an audio driver that does not exist (no sound device at all). Beside it, the threads the
# process holds at rest, and how many of them are Mesa's llvmpipe workers.
# Several programs may be given (say the one before a change and the one after); the runs of all
# of them are interleaved and each figure is the median over them. The line starting "goal:" is
# the ratio bench/run_all.sh lists at the end, for the first program.
# Usage: bench/idle_sound_cpu.sh [PATH_TO_QUORVANTIS or its BUILD_DIR ...] [--runs N]
#        (default build/release/quorvantis, 3 runs)
set -euo pipefail

programs=()
runs=3
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=${2:?--runs needs a number}; shift 2 ;;
        *) programs+=("$1"); shift ;;
    esac
done
[ ${#programs[@]} -gt 0 ] || programs=(build/release/quorvantis)

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/xvfb_lib.sh"
start_window_bench "${programs[@]}"

PYTHONPATH=$here python3 - "$work/run" "$runs" "${located[@]}" <<'PYEOF'
import os, statistics, subprocess, sys, time
import xwindow as xw

run_dir, runs, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
IdleSeconds = 10.0
sounds = [("dummy sound device", "dummy"), ("no sound device", "no-such-driver")]


def threads(pid):
    names = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                names.append(f.read().strip())
        except (FileNotFoundError, ProcessLookupError):
            pass
    return len(names), sum(1 for n in names if n.startswith("llvmpipe"))


def measure(program, driver):
    env = dict(os.environ)
    env.pop("QUORVANTIS_RENDERER", None)
    env["SDL_AUDIODRIVER"] = driver
    process = subprocess.Popen([program], cwd=run_dir, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    rect = xw.wait_for_picture(process, b"Quorvantis", True, program)
    xw.move_pointer(*xw.root_of(rect, 400, 150))
    time.sleep(1.0)
    before = xw.run_seconds(process.pid)
    time.sleep(IdleSeconds)
    idle = xw.run_seconds(process.pid) - before
    count, llvmpipe = threads(process.pid)
    process.kill()
    process.wait()
    xw.wait_gone(b"Quorvantis")
    return idle, count, llvmpipe


xw.open_display()
results = {(p, s[0]): [] for p in programs for s in sounds}
for run in range(runs):
    for program in programs:
        for name, driver in sounds:
            results[(program, name)].append(measure(program, driver))

median = statistics.median
print("Medians of %d interleaved runs: CPU seconds idle on the work screen for %.0f s; threads "
      "at rest (of them llvmpipe's)" % (runs, IdleSeconds))
for program in programs:
    print(program)
    for name, _ in sounds:
        r = results[(program, name)]
        print("  %-20s %8.3f s   threads %d (%d llvmpipe)   runs: %s"
              % (name, median(x[0] for x in r), median(x[1] for x in r), median(x[2] for x in r),
                 " ".join("%.3f" % x[0] for x in r)))
first = programs[0]
with_sound = median(x[0] for x in results[(first, sounds[0][0])])
without = median(x[0] for x in results[(first, sounds[1][0])])
print("goal: idle CPU per %.0f s, with a sound device / without: %.3f / %.3f s = %.2f (about 1)"
      % (IdleSeconds, with_sound, without, with_sound / without if without > 0 else float("inf")))
PYEOF
