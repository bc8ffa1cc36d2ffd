#!/usr/bin/env bash
# What the real window costs under a virtual X server, beside the least SDL program that shows the
# same picture (bench/minimal_window.cpp: a 640 x 350 picture scaled into 1280 x 960, an arrow
# following the pointer, one frame presented per batch of events):
#   idle:    CPU seconds used in 10 s with the pointer resting on the canvas of the work screen
#            (the threads' time on a processor, from /proc/PID/task/*/schedstat);
#   motion:  CPU seconds (user + system, all threads) used while the pointer moves 400 times
#            across the canvas, one move each 10 ms (a mouse's report rate) sent through XTest,
#            counted until 0.5 s after the last;
#            the X server's CPU seconds over the same time beside it, since presenting a frame
#            costs it too;
#   latency: from a pointer motion to the first frame that shows the arrow there, read back
#            pixel by pixel from the server (20 moves).
# Each is measured for the program as it chooses its renderer, for the program held to the OpenGL
# renderer (QUORVANTIS_RENDERER=gl), and for the least program with SDL's software and OpenGL
# renderers; the runs are interleaved and each figure is the median over them. Lines starting
# "goal:" are the ratios bench/run_all.sh lists at the end.
# Usage: bench/window_cpu.sh [PATH_TO_QUORVANTIS or its BUILD_DIR] [RUNS]
#        (default build/release/quorvantis, 3 runs; the least program is bench/minimal_window of
#        the same build)
set -euo pipefail

program=${1:-build/release/quorvantis}
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/xvfb_lib.sh"
start_window_bench "$program"
minimal=$data_dir/bench/minimal_window
[ -x "$minimal" ] || fail "no $minimal: build the benchmarks (QUORVANTIS_BENCH=ON)"

PYTHONPATH=$here python3 - "$program" "$minimal" "$work/run" "$runs" "$xvfb_pid" <<'PYEOF'
import os, statistics, subprocess, sys, time
import xwindow as xw

program, minimal, run_dir, runs, server_pid = sys.argv[1], sys.argv[2], sys.argv[3], \
    int(sys.argv[4]), int(sys.argv[5])
Moves, MoveSeconds, IdleSeconds, SettleSeconds, LatencyMoves = 400, 0.010, 10.0, 0.5, 20
hz = os.sysconf("SC_CLK_TCK")

# name, command, environment added, title of its window, whether it shows the work screen
variants = [
    ("ours, renderer as chosen", [program], {}, b"Quorvantis", True),
    ("ours, QUORVANTIS_RENDERER=gl", [program], {"QUORVANTIS_RENDERER": "gl"}, b"Quorvantis",
     True),
    ("least SDL program, software", [minimal, "software", "Least"], {}, b"Least", False),
    ("least SDL program, OpenGL", [minimal, "gl", "Least"], {}, b"Least", False),
]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / hz


def start(variant):
    name, command, extra, title, work_screen = variant
    env = dict(os.environ)
    env.pop("QUORVANTIS_RENDERER", None)
    env.update(extra)
    process = subprocess.Popen(command, cwd=run_dir, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    rect = xw.wait_for_picture(process, title, work_screen, name)
    if not work_screen:
        time.sleep(1.0)
    return process, rect


def fold(value, span):
    value %= 2 * span
    return value if value < span else 2 * span - value


def path(i):
    """The i-th spot of a zigzag over the canvas, in screen pixels."""
    return 240 + fold(3 * i, 320), 60 + fold(i, 140)


def measure(variant):
    process, rect = start(variant)
    xw.move_pointer(*xw.root_of(rect, 400, 150))
    time.sleep(1.0)
    before = xw.run_seconds(process.pid)
    time.sleep(IdleSeconds)
    idle = xw.run_seconds(process.pid) - before

    before, server_before = cpu_seconds(process.pid), cpu_seconds(server_pid)
    begin = time.perf_counter()
    for i in range(Moves):
        xw.move_pointer(*xw.root_of(rect, *path(i)))
        pause = begin + (i + 1) * MoveSeconds - time.perf_counter()
        if pause > 0:
            time.sleep(pause)
    time.sleep(SettleSeconds)
    motion = cpu_seconds(process.pid) - before
    server = cpu_seconds(server_pid) - server_before

    # The white inside of the arrow is at (x + 2, y + 5) for a tip at (x, y).
    latencies = []
    for i in range(LatencyMoves):
        x, y = 240 + 16 * i, 60 + 7 * i
        wx, wy = xw.root_of(rect, x + 2, y + 5)
        if xw.pixel(wx, wy) == 0xFFFFFF:
            continue
        begin = time.perf_counter()
        xw.move_pointer(*xw.root_of(rect, x, y))
        while xw.pixel(wx, wy) != 0xFFFFFF and time.perf_counter() - begin < 2:
            pass
        latencies.append((time.perf_counter() - begin) * 1000)
        time.sleep(0.05)
    process.kill()
    process.wait()
    xw.wait_gone(variant[3])
    return idle, motion, server, latencies


xw.open_display()
results = {v[0]: ([], [], [], []) for v in variants}
for run in range(runs):
    for variant in variants:
        idle, motion, server, latencies = measure(variant)
        r = results[variant[0]]
        r[0].append(idle)
        r[1].append(motion)
        r[2].append(server)
        r[3].extend(latencies)

median = statistics.median
print("Medians of %d interleaved runs: CPU seconds (user + system) idle for %.0f s, and for %d "
      "pointer moves one each %.0f ms; latency from a move to its frame"
      % (runs, IdleSeconds, Moves, MoveSeconds * 1000))
print("%-32s %8s %8s %10s %12s" % ("", "idle", "motion", "X server", "latency ms"))
for name in results:
    idle, motion, server, latencies = results[name]
    print("%-32s %8.3f %8.2f %10.2f %12.1f" % (name, median(idle), median(motion), median(server),
                                             median(latencies) if latencies else float("nan")))
    print("  runs: motion %s" % " ".join("%.2f" % m for m in motion))

ours, gl = results[variants[0][0]], results[variants[1][0]]
least = results[variants[2][0]]


def ratio(a, b):
    return median(a) / median(b) if median(b) > 0 else float("inf")


print("goal: pointer motion CPU, ours / ours on the OpenGL renderer: %.2f / %.2f s = %.2f "
      "(at most 0.25)" % (median(ours[1]), median(gl[1]), ratio(ours[1], gl[1])))
print("goal: pointer motion CPU, ours / least SDL program on the software renderer: %.2f / %.2f s "
      "= %.2f" % (median(ours[1]), median(least[1]), ratio(ours[1], least[1])))
print("goal: idle CPU per %.0f s, ours / ours on the OpenGL renderer: %.3f / %.3f s = %.2f "
      "(unchanged)" % (IdleSeconds, median(ours[0]), median(gl[0]), ratio(ours[0], gl[0])))
PYEOF
