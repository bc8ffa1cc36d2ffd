#!/usr/bin/env bash
# What the window's print key costs: from Shift+F12, sent through XTest, to the title that names
# the print written (the whole print: the canvas taken, the engine's 3000-pixel stereogram, the
# PNG put in place), and whether the window keeps its frames meanwhile: the latency from a
# pointer move to the first frame that shows the arrow there, read back pixel by pixel from the
# server, for moves made while the print is being made and for moves with nothing else going on.
# The canvas holds a block and a disc drawn over it, so the engine has depth to work on.
# Usage: bench/print_key.sh [PATH_TO_QUORVANTIS or its BUILD_DIR] [RUNS]
#        (default build/release/quorvantis, 10 runs)
set -euo pipefail

program=${1:-build/release/quorvantis}
runs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/xvfb_lib.sh"
start_window_bench "$program"

PYTHONPATH=$here python3 - "$program" "$work/run" "$runs" <<'EOF'
import ctypes, os, statistics, subprocess, sys, time
import xwindow as xw

program, run_dir, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
xw.open_display()
xw.x11.XStringToKeysym.restype = ctypes.c_ulong
xw.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
xw.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
xw.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xw.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xw.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_ulong]


def keycode(name):
    return xw.x11.XKeysymToKeycode(xw.display, xw.x11.XStringToKeysym(name))


Shift, F12 = keycode(b"Shift_L"), keycode(b"F12")


def shift_f12():
    for code, down in ((Shift, 1), (F12, 1), (F12, 0), (Shift, 0)):
        xw.xtst.XTestFakeKeyEvent(xw.display, code, down, 0)
    xw.x11.XFlush(xw.display)


def click(rect, x, y):
    xw.move_pointer(*xw.root_of(rect, x, y))
    time.sleep(0.1)
    for down in (1, 0):
        xw.xtst.XTestFakeButtonEvent(xw.display, 1, down, 0)
        xw.x11.XFlush(xw.display)
        time.sleep(0.05)
    time.sleep(0.2)


process = subprocess.Popen([program], cwd=run_dir, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
window = None
begin = time.perf_counter()
while window is None and time.perf_counter() - begin < 30:
    window = xw.window_titled(b"Quorvantis")
    time.sleep(0.05)
if window is None:
    process.kill()
    sys.exit("the window did not appear within 30 s")
time.sleep(1.0)
rect = xw.picture_rect(window)
def drag(rect, x1, y1, x2, y2):
    xw.move_pointer(*xw.root_of(rect, x1, y1))
    time.sleep(0.1)
    xw.xtst.XTestFakeButtonEvent(xw.display, 1, 1, 0)
    for i in range(1, 11):
        xw.move_pointer(*xw.root_of(rect, x1 + (x2 - x1) * i // 10, y1 + (y2 - y1) * i // 10))
        time.sleep(0.03)
    xw.xtst.XTestFakeButtonEvent(xw.display, 1, 0, 0)
    xw.x11.XFlush(xw.display)
    time.sleep(0.3)


# A green block (the filled rectangle, colour 10) and a red disc (colour 12) drawn over it.
click(rect, 620, 150)
click(rect, 175, 89)
click(rect, 139, 201)
drag(rect, 300, 80, 500, 230)
for x, y in ((175, 117), (139, 229), (360, 150), (420, 190)):
    click(rect, x, y)


def probe(i):
    """One pointer move to a spot of the black top of the canvas and the time, in ms, until a
    frame shows the arrow's white inside (at x + 2, y + 5 for its tip at x, y) there."""
    x, y = 220 + 18 * (i % 20), 30 + (i // 20) % 2 * 6
    wx, wy = xw.root_of(rect, x + 2, y + 5)
    start = time.perf_counter()
    xw.move_pointer(*xw.root_of(rect, x, y))
    while xw.pixel(wx, wy) != 0xFFFFFF and time.perf_counter() - start < 3:
        pass
    return (time.perf_counter() - start) * 1000


print_seconds, during, idle = [], [], []
probes = 0
for run in range(runs):
    title = b"Quorvantis: printed quorvantis-print-%03d.png" % (run + 1)
    probes += 1
    idle.append(probe(probes))
    start = time.perf_counter()
    shift_f12()
    while xw.window_titled(title) is None:
        if time.perf_counter() - start > 20:
            process.kill()
            sys.exit("no title naming print %d within 20 s" % (run + 1))
        probes += 1
        during.append(probe(probes))
    print_seconds.append(time.perf_counter() - start)
    # The title goes back after a few seconds; moves with nothing else going on meanwhile.
    while xw.window_titled(b"Quorvantis") is None:
        probes += 1
        idle.append(probe(probes))
        time.sleep(0.05)
process.kill()
process.wait()

median = statistics.median
with open(os.path.join(run_dir, "quorvantis-print-001.png"), "rb") as first:
    header = first.read(24)
width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
print("The print key, %d prints of %d x %d pixels at 300 dpi (%d processors to run on)"
      % (runs, width, height, len(os.sched_getaffinity(0))))
print("  key to the title naming the print: median %.3f s, slowest %.3f s"
      % (median(print_seconds), max(print_seconds)))
print("  pointer move to its frame while a print is made: median %.1f ms, slowest %.1f ms (%d moves)"
      % (median(during), max(during), len(during)))
print("  pointer move to its frame otherwise:             median %.1f ms, slowest %.1f ms (%d moves)"
      % (median(idle), max(idle), len(idle)))
print("goal: the print key's time %.3f s / a second = %.2f" % (median(print_seconds),
                                                               median(print_seconds)))
EOF
