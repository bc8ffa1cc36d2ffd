"""The window benchmarks' view of the X server, through Xlib and XTest by ctypes: finding a
top-level window by its title, the picture inside it, reading pixels back, and moving the pointer
without starting a program for each move; and a process's time on a processor."""
import ctypes
import os
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
c_ulong_p = ctypes.POINTER(ctypes.c_ulong)


class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong),
                ("format", ctypes.c_int), ("nitems", ctypes.c_ulong)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                           ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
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
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]

# SDL may replace its first window by another as it picks the renderer: a window that went away
# between two requests is no error here, it is looked for again.
XErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = XErrorHandler(lambda display, event: 0)
x11.XSetErrorHandler.argtypes = [XErrorHandler]
x11.XSetErrorHandler(_ignore_errors)

ZPixmap, AllPlanes = 2, 0xFFFFFFFF
display = None
root = None


def open_display():
    global display, root
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the virtual display")
    root = x11.XDefaultRootWindow(display)


def window_titled(title):
    """The top-level window with this title (bytes), or None."""
    root_return, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = c_ulong_p()
    if not x11.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        name = XTextProperty()
        if x11.XGetWMName(display, children[i], ctypes.byref(name)) and name.value:
            text = ctypes.string_at(name.value, name.nitems)
            x11.XFree(name.value)
            if text == title:
                found = children[i]
                break
    if children:
        x11.XFree(children)
    return found


def wait_gone(title):
    """Waits until no window has this title, so that the next start does not find it listed."""
    x11.XSync(display, 0)
    while window_titled(title) is not None:
        time.sleep(0.01)


def picture_rect(window):
    """The 640k x 480k picture inside the window, in root coordinates (as tests/xvfb_lib.sh):
    x, y, width, height, k; or None."""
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


def root_of(rect, x, y):
    """The root-window position of the middle of screen pixel (x, y) of the 640 x 350 picture."""
    px, py, pw, ph = rect[:4]
    return px + (2 * x + 1) * pw // 1280, py + (2 * y + 1) * ph // 700


def grab(x, y, w, h):
    """The root window's pixels in a rectangle, as bytes of 32-bit pixels, or None."""
    image = x11.XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap)
    if not image:
        return None
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
    x11.XFree(image.contents.data)
    x11.XFree(image)
    return data


def pixel(x, y):
    """The 0xRRGGBB colour of a root-window pixel, or None."""
    data = grab(x, y, 1, 1)
    return None if data is None else int.from_bytes(data[:4], "little") & 0xFFFFFF


def move_pointer(x, y):
    """Moves the pointer to a root-window position, as a mouse would."""
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XFlush(display)


WorkScreenBlue = 0x0000AA


def wait_for_picture(process, title, work_screen, name, seconds=30):
    """The picture rectangle (as picture_rect) of the window titled title once there is one, and
    for a program that shows the work screen once its blue is at the picture's top left. Kills
    the process and ends the benchmark, naming it, when that does not come within seconds."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        window = window_titled(title)
        rect = picture_rect(window) if window is not None else None
        if rect is not None:
            px, py, pw, ph, k = rect
            if not work_screen or pixel(px + 2 * k, py + 2 * k) == WorkScreenBlue:
                return rect
        time.sleep(0.05)
    process.kill()
    raise SystemExit("%s: no window within %d s" % (name, seconds))


def run_seconds(pid):
    """Time on a processor of the process's threads now running, to the nanosecond (the clock
    ticks of /proc/PID/stat are too coarse for a program at rest)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9
