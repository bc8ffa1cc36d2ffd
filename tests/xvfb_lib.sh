# Helpers for the shell tests that drive the real program in a virtual X server: the server, the
# program's window, pointer positions in screen pixels, and screenshots taken back to 640 x 350 and
# compared with the replay tool's pictures.
# Source it, `trap cleanup EXIT`, and set `work` to a fresh temporary folder (make_work does it;
# `work` may also be set before sourcing); the program's output is expected in $work/program.out
# and $work/program.err, the replay's pictures in $work/reference.

xvfb_pid=
program_pid=
window=

# Ends the program and the server, whatever state the test stopped in, and removes the folder,
# giving back first any rights taken from what is in it. Errors no longer end the script here: a
# program or server that has ended already must not keep the folder from going.
cleanup() {
    set +e
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${work:-}" ] && [ -d "$work" ]; then
        chmod -R u+rwX "$work" 2>/dev/null
        rm -rf "$work" || echo "cannot remove $work" >&2
    fi
}

# The test's folder, named like the unit tests' ones; set once the exit trap is in place, so that
# the folder goes however the test ends.
make_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/quorvantis-test-XXXXXX")
}

# A test stopped from outside (a timeout, Ctrl-C) still ends through the caller's exit trap.
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    for f in "$work"/program.out "$work"/program.err; do
        [ -s "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done
    exit 1
}

# The start of a window test on BUILD_DIR: its three programs, the tools, the exit trap, and a
# fresh $work with run/ and reference/ each holding the icon file.
start_window_test() {
    build=$(realpath "$1")
    program=$build/quorvantis
    replay=$build/quorvantis-replay
    render=$build/quorvantis-render
    [ -x "$program" ] && [ -x "$replay" ] && [ -x "$render" ] ||
        { echo "FAIL: build $program, $replay and $render first"; exit 1; }
    trap cleanup EXIT
    make_work
    need_tools Xvfb xdotool xwd convert compare cmp
    # The sanitized test build reports the X and sound libraries' own leaks; those are not ours.
    export ASAN_OPTIONS=detect_leaks=0
    mkdir "$work/run" "$work/reference"
    cp "$build/quorvant.dat" "$work/run/"
    cp "$build/quorvant.dat" "$work/reference/"
}

# The replay tool on $work/reference/script at seed 1, in that folder: the pictures and files the
# window is compared with. Fails with the replay's complaint.
replay_reference() { run_replay "$work/reference" 1; }

# The same script at SEED in a fresh FOLDER holding the icon file: the files of a run whose seed
# the clock gave.
replay_seeded() {
    mkdir "$1"
    cp "$build/quorvant.dat" "$work/reference/script" "$1/"
    run_replay "$1" "$2"
}

run_replay() {
    (cd "$1" && "$replay" --seed "$2" script >/dev/null 2>"$work/replay.err") ||
        fail "the replay tool failed on the reference script with seed $2: $(cat "$work/replay.err")"
}

need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh)"
    done
}

# The benchmarks' program: a path to quorvantis or its build folder; sets program and data_dir
# (the folder holding quorvant.dat beside it).
locate_program() {
    program=$1
    [ -d "$program" ] && program=$program/quorvantis
    program=$(realpath "$program")
    data_dir=$(dirname "$program")
    [ -x "$program" ] || fail "no program at $program: build it first"
    [ -f "$data_dir/quorvant.dat" ] || fail "no quorvant.dat next to $program"
}

# The start of a window benchmark of the programs given, each a path to quorvantis or its build
# folder: the exit trap, a fresh $work with run/ holding the icon file (the last program's), and a
# virtual X server. Sets `located` to the programs' full paths, and program and data_dir to the
# last one's.
start_window_bench() {
    trap cleanup EXIT
    make_work
    located=()
    local p
    for p in "$@"; do
        locate_program "$p"
        located+=("$program")
    done
    need_tools Xvfb python3
    prepare_run_dir
    start_xvfb
}

# $work/run, the folder the measured program runs in: the icon file and nothing else. A sanitized
# build may be measured too, whose leak report at exit would only be noise here.
prepare_run_dir() {
    mkdir "$work/run"
    cp "$data_dir/quorvant.dat" "$work/run/"
    export ASAN_OPTIONS=detect_leaks=0
}

# A virtual X server on a free display (it picks the number itself); exports DISPLAY.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
}

# Waits for the program's window (the program must already be started) and measures it.
find_window() {
    window=$(timeout 30 xdotool search --sync --name '^Quorvantis$' | head -n 1) || true
    [ -n "$window" ] || fail "no window titled Quorvantis appeared"
    measure_window
}

# The picture inside the window: 640k x 480k for the largest whole k, centred.
measure_window() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    k=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    picture_w=$((640 * k))
    picture_h=$((480 * k))
    picture_x=$((X + (WIDTH - picture_w) / 2))
    picture_y=$((Y + (HEIGHT - picture_h) / 2))
}

# Root-window position of the middle of screen pixel (x, y).
root_x() { echo $((picture_x + (2 * $1 + 1) * picture_w / 1280)); }
root_y() { echo $((picture_y + (2 * $2 + 1) * picture_h / 700)); }
point() { xdotool mousemove "$(root_x "$1" "$2")" "$(root_y "$1" "$2")"; }
# A click of the left button on screen pixel (x, y).
click() {
    point "$1" "$2"
    xdotool click 1
}

# The first click of a test, on a spot where a click does nothing. SDL drops the first press it
# reads within 10 ms of reading that its window took the input focus, as the click that only
# focused the window; without a window manager it gives the window the focus itself as the window
# maps, so a test's first press could be that one. Sent once the window shows a frame that answers
# an input of the test (the focus came before that input, so the program has read it), this click
# is taken or dropped to the same effect, and no later press is dropped. The replay's script holds
# the same click.
focus_click() { click "$1" "$2"; }

# The window's picture now, taken back to 640 x 350, as $work/NAME.png.
capture_screen() {
    xwd -root -silent | convert xwd:- -crop "${picture_w}x${picture_h}+${picture_x}+${picture_y}" \
        +repage -filter point -resize '640x350!' "$work/$1.png"
}

# Waits up to 15 s for the window to match the replay's NAME.png pixel for pixel, since the
# program draws at its own pace.
expect_screen() {
    local name=$1 differ=
    for _ in $(seq 60); do
        capture_screen "$name"
        differ=$(compare -metric AE "$work/$name.png" "$work/reference/$name.png" null: 2>&1) || true
        [ "$differ" = 0 ] && return 0
        sleep 0.25
    done
    fail "the window differs from the replay's $name.png in $differ pixels"
}

# The same outside the rectangle X1 Y1 X2 Y2 of screen pixels (both corners in it), which is
# painted black in both pictures first: for a screen whose part there the replay cannot know (the
# random dots of a stereogram seeded from the clock). Waits up to 30 s.
expect_screen_outside() {
    local name=$1 differ=
    local box="rectangle $2,$3 $4,$5"
    for _ in $(seq 60); do
        capture_screen "$name"
        convert "$work/$name.png" -fill black -draw "$box" "$work/$name.outside.png"
        convert "$work/reference/$name.png" -fill black -draw "$box" \
            "$work/reference/$name.outside.png"
        differ=$(compare -metric AE "$work/$name.outside.png" "$work/reference/$name.outside.png" \
            null: 2>&1) || true
        [ "$differ" = 0 ] && return 0
        sleep 0.5
    done
    fail "the window differs from the replay's $name.png outside $2,$3 $4,$5 in $differ pixels"
}

# Waits up to 15 s for the window's title to be exactly TEXT.
expect_title() {
    local title=
    for _ in $(seq 150); do
        title=$(xdotool getwindowname "$window" 2>/dev/null) || true
        [ "$title" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window's title is '$title', not '$1'"
}

# Waits up to 15 s for the window to be W x H at X, Y of the root window, then measures it.
expect_geometry() {
    for _ in $(seq 150); do
        measure_window
        [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && [ "$X" -eq "$3" ] && [ "$Y" -eq "$4" ] &&
            return 0
        sleep 0.1
    done
    fail "the window is ${WIDTH}x$HEIGHT at $X,$Y, not $1x$2 at $3,$4"
}

# After Quit answered Yes: waits up to 10 s for the program to end, which it must do with exit
# code 0.
expect_clean_exit() {
    local code
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program_pid" 2>/dev/null && fail "the program still runs after Quit and Yes"
    set +e
    wait "$program_pid"
    code=$?
    set -e
    program_pid=
    [ "$code" -eq 0 ] || fail "after Quit the exit code is $code, not 0"
}
