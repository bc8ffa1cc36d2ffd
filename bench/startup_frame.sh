#!/usr/bin/env bash
# How long the real program takes to start: from starting it under a virtual X server to the first
# frame that shows the work screen, over several fresh starts in a folder holding quorvant.dat.
# The signal is one pixel of the window read back from the server every millisecond: the blue of
# the work screen's background just inside its top-left corner. Nothing before the work screen
# shows that blue, and the program draws the whole work screen before it first reads the mouse,
# which is where a frame is first presented; each run checks this by comparing the picture at that
# moment with the picture once the program has settled.
# Usage: bench/startup_frame.sh [PATH_TO_QUORVANTIS or its BUILD_DIR] [RUNS]
#        (default build/release/quorvantis, 7 runs)
set -euo pipefail

program=${1:-build/release/quorvantis}
runs=${2:-7}
source "$(dirname "$0")/../tests/xvfb_lib.sh"
start_window_bench "$program"

PYTHONPATH=$(cd "$(dirname "$0")" && pwd) python3 - "$program" "$work/run" "$runs" <<'EOF'
import signal, statistics, subprocess, sys, time
import xwindow as xw

program, run_dir, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
WorkScreenBlue = 0x0000AA
xw.open_display()

to_window, to_frame, incomplete = [], [], 0
for run in range(runs):
    start = time.perf_counter()
    process = subprocess.Popen([program], cwd=run_dir, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = rect = first = None
    while time.perf_counter() - start < 30:
        found = xw.window_titled(b"Quorvantis")
        if found is not None and found != window:
            if window is None:
                to_window.append((time.perf_counter() - start) * 1000)
            window = found
            rect = xw.picture_rect(window)
        if rect is not None:
            px, py, pw, ph, k = rect
            if xw.pixel(px + 2 * k, py + 2 * k) == WorkScreenBlue:
                to_frame.append((time.perf_counter() - start) * 1000)
                first = xw.grab(px, py, pw, ph)
                break
        time.sleep(0.001)
    if first is None:
        process.kill()
        process.wait()
        sys.exit("run %d: the work screen did not appear within 30 s" % (run + 1))
    time.sleep(1.0)
    # The picture must not have changed since: the first blue frame was the whole work screen.
    if xw.grab(*rect[:4]) != first:
        incomplete += 1
    process.send_signal(signal.SIGKILL)
    process.wait()
    # The next start must not find this window still listed.
    xw.wait_gone(b"Quorvantis")

print("start-up to first frame of the work screen over %d starts: best %.1f ms, median %.1f ms "
      "(window created: median %.1f ms)"
      % (runs, min(to_frame), statistics.median(to_frame), statistics.median(to_window)))
if incomplete:
    print("warning: in %d of %d starts the first blue frame was not yet the whole work screen"
          % (incomplete, runs))
EOF
