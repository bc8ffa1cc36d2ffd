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
work=$(mktemp -d)
source "$(dirname "$0")/../tests/xvfb_lib.sh"
trap cleanup EXIT
locate_program "$program"
need_tools Xvfb python3
prepare_run_dir
start_xvfb

python3 - "$program" "$work/run" "$runs" <<'EOF'
import ctypes, os, signal, statistics, subprocess, sys, time

program, run_dir, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
x11 = ctypes.CDLL("libX11.so.6")
c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                           ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]


class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong),
                ("format", ctypes.c_int), ("nitems", ctypes.c_ulong)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XTextProperty)]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p,
                             *[ctypes.POINTER(ctypes.c_int)] * 2,
                             *[ctypes.POINTER(ctypes.c_uint)] * 4]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int), c_ulong_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

# SDL may replace its first window by another as it picks the renderer: a window that went away
# between two requests is no error here, it is looked for again.
XErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = XErrorHandler(lambda display, event: 0)
x11.XSetErrorHandler.argtypes = [XErrorHandler]
x11.XSetErrorHandler(ignore_errors)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the virtual display")
root = x11.XDefaultRootWindow(display)
ZPixmap, AllPlanes = 2, 0xFFFFFFFF
WorkScreenBlue = 0x0000AA


def program_window():
    """The top-level window titled Quorvantis, or None."""
    root_return, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = c_ulong_p()
    if not x11.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        name = XTextProperty()
        if x11.XGetWMName(display, children[i], ctypes.byref(name)) and name.value:
            title = ctypes.string_at(name.value, name.nitems)
            x11.XFree(name.value)
            if title == b"Quorvantis":
                found = children[i]
                break
    if children:
        x11.XFree(children)
    return found


def picture_rect(window):
    """The 640k x 480k picture inside the window, in root coordinates (as tests/xvfb_lib.sh)."""
    r = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = (ctypes.c_uint() for _ in range(4))
    if not x11.XGetGeometry(display, window, ctypes.byref(r), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                            ctypes.byref(depth)):
        return None
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    if not x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(rx),
                                     ctypes.byref(ry), ctypes.byref(child)):
        return None
    k = min(w.value // 640, h.value // 480)
    if k == 0:
        return None
    pw, ph = 640 * k, 480 * k
    return rx.value + (w.value - pw) // 2, ry.value + (h.value - ph) // 2, pw, ph, k


def grab(x, y, w, h):
    image = x11.XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap)
    if not image:
        return None
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
    x11.XFree(image.contents.data)
    x11.XFree(image)
    return data


def pixel(x, y):
    data = grab(x, y, 1, 1)
    return None if data is None else int.from_bytes(data[:4], "little") & 0xFFFFFF


to_window, to_frame, incomplete = [], [], 0
for run in range(runs):
    start = time.perf_counter()
    process = subprocess.Popen([program], cwd=run_dir, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = rect = first = None
    while time.perf_counter() - start < 30:
        found = program_window()
        if found is not None and found != window:
            if window is None:
                to_window.append((time.perf_counter() - start) * 1000)
            window = found
            rect = picture_rect(window)
        if rect is not None:
            px, py, pw, ph, k = rect
            if pixel(px + 2 * k, py + 2 * k) == WorkScreenBlue:
                to_frame.append((time.perf_counter() - start) * 1000)
                first = grab(px, py, pw, ph)
                break
        time.sleep(0.001)
    if first is None:
        process.kill()
        process.wait()
        sys.exit("run %d: the work screen did not appear within 30 s" % (run + 1))
    time.sleep(1.0)
    # The picture must not have changed since: the first blue frame was the whole work screen.
    if grab(*rect[:4]) != first:
        incomplete += 1
    process.send_signal(signal.SIGKILL)
    process.wait()
    # The next start must not find this window still listed.
    x11.XSync(display, 0)
    while program_window() is not None:
        time.sleep(0.01)

print("start-up to first frame of the work screen over %d starts: best %.1f ms, median %.1f ms "
      "(window created: median %.1f ms)"
      % (runs, min(to_frame), statistics.median(to_frame), statistics.median(to_window)))
if incomplete:
    print("warning: in %d of %d starts the first blue frame was not yet the whole work screen"
          % (incomplete, runs))
EOF
