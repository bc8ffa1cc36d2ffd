#!/usr/bin/env bash
# What the real program costs while it waits: the CPU time it uses idle on the work screen for
# 10 s under a virtual X server (target: under 0.1 s, under 1 % of one core), and the time from a
# pointer motion sent with xdotool to the frame that shows the pointer there.
# Usage: bench/idle_cpu.sh [PATH_TO_QUORVANTIS or its BUILD_DIR]   (default build/release/quorvantis)
set -euo pipefail

program=${1:-build/release/quorvantis}
work=$(mktemp -d)
source "$(dirname "$0")/../tests/xvfb_lib.sh"
trap cleanup EXIT
locate_program "$program"
need_tools Xvfb xdotool xwd convert
prepare_run_dir
start_xvfb
(cd "$work/run" && exec "$program" >/dev/null 2>"$work/program.err") &
program_pid=$!
find_window

# Wait for the work screen (its blue background at the top-left corner), then rest the pointer on
# the canvas, away from every button.
for _ in $(seq 100); do
    colour=$(xwd -root -silent | convert xwd:- -crop "1x1+$((picture_x + 2 * k))+$((picture_y + 2 * k))" \
        -format '%[hex:p{0,0}]' info: 2>/dev/null) || true
    [ "$colour" = "0000AA" ] && break
    sleep 0.1
done
[ "$colour" = "0000AA" ] || echo "warning: the work screen did not appear (corner colour $colour)"
point 400 150
sleep 1

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
before=$(cpu_ticks)
sleep 10
after=$(cpu_ticks)
awk -v t=$((after - before)) -v hz="$ticks_per_second" \
    'BEGIN { printf "idle on the work screen for 10 s: %.2f CPU seconds (target under 0.1 s)\n", t / hz }'

# Motion to frame: move the pointer to a spot on the black canvas and time until the window shows
# the white inside of the arrow there (page pixel (x + 2, y + 5) for a tip at (x, y)).
if ! command -v python3 >/dev/null; then
    echo "motion to frame: not measured (needs python3)"
    exit 0
fi
python3 - "$picture_x" "$picture_y" "$picture_w" "$picture_h" <<'EOF'
import ctypes, statistics, subprocess, sys, time

px, py, pw, ph = map(int, sys.argv[1:5])
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint32))]

display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
ZPixmap, AllPlanes = 2, 0xFFFFFFFF

def root_of(x, y):
    return px + (2 * x + 1) * pw // 1280, py + (2 * y + 1) * ph // 700

def white_at(x, y):
    rx, ry = root_of(x, y)
    image = x11.XGetImage(display, root, rx, ry, 1, 1, AllPlanes, ZPixmap)
    pixel = XImage.from_address(image).data[0] & 0xFFFFFF
    x11.XFree(XImage.from_address(image).data)
    x11.XFree(image)
    return pixel == 0xFFFFFF

times = []
for i in range(20):
    x, y = 240 + 16 * i, 60 + 7 * i
    if white_at(x + 2, y + 5):
        continue
    start = time.perf_counter()
    subprocess.run(["xdotool", "mousemove", *map(str, root_of(x, y))], check=True)
    while not white_at(x + 2, y + 5):
        if time.perf_counter() - start > 2:
            break
    times.append((time.perf_counter() - start) * 1000)
    time.sleep(0.05)
if times:
    print("motion to frame over %d moves: median %.1f ms, worst %.1f ms "
          "(from starting xdotool, so its own start-up is included)"
          % (len(times), statistics.median(times), max(times)))
EOF
