#!/usr/bin/env bash
# The real program in a real window under a virtual X server: the work screen as the replay tool
# draws it, the pointer following the system pointer, confinement pushing the system pointer back,
# a key typed into the file name, a close request answered No, Quit by mouse, and the message when
# there is no display at all.
# Usage: sdl_window_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_window_test.sh BUILD_DIR SOURCE_DIR}"

# ---- Without a display: the graphics failure, on standard error, exit code 1.
set +e
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err")
code=$?
set -e
[ "$code" -eq 1 ] || fail "without a display the exit code is $code, not 1"
grep -q "Sorry, you must have at least EGA level graphics" "$work/nodisplay.err" ||
    fail "without a display the message is missing from standard error: $(cat "$work/nodisplay.err")"

# ---- The reference pictures, from the replay machine on the same steps: one after each input
# whose answer the next input depends on, since the window is waited for at each of them.
cat >"$work/reference/script" <<'EOF'
move 400 150
screen start.png
click 620 150
move 300 200
screen moved.png
click 400 150
drag 400 150 100 150
screen scribbled.png
click 244 287
screen save_dialog.png
click 230 222
screen name_field.png
type ab
ext 71
ext 75
key 13
screen named.png
click 390 222
screen aborted.png
close
screen closing.png
click 345 162
screen resumed.png
click 580 287
screen quitting.png
click 280 162
EOF
(cd "$work/reference" && "$replay" script >/dev/null 2>&1) || fail "the replay tool failed on the reference script"
for picture in start moved scribbled save_dialog name_field named aborted closing resumed \
    quitting; do
    [ -s "$work/reference/$picture.png" ] || fail "the replay tool wrote no $picture.png"
done

# ---- A virtual X server.
start_xvfb

# The whole session runs once on the renderer the program chooses itself (SDL's software renderer
# under a virtual X server, whose OpenGL runs on the processor) and once held to the OpenGL
# renderer: both show the replay's pictures exactly.
window_session() {
    local renderer=$1
    rm -f "$work/speaker.raw"
    # SDL's disk audio driver stands in for a sound card: the speaker's samples land in a file.
    (cd "$work/run" && QUORVANTIS_RENDERER=$renderer SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$work/speaker.raw" \
        exec "$program" >"$work/program.out" 2>"$work/program.err") &
    program_pid=$!
    find_window
    [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1280x960"

    point 400 150
    expect_screen start
    focus_click 620 150  # the blue margin right of the canvas
    point 300 200
    expect_screen moved

    # A window too small for scale 2 shows the picture at scale 1 (640 x 480), centred; the pointer
    # maps through the new geometry. The rest of the test runs at this size.
    xdotool windowsize "$window" 1000 900
    for _ in $(seq 50); do
        measure_window
        [ "$WIDTH" -eq 1000 ] && break
        sleep 0.1
    done
    [ "$k" -eq 1 ] || fail "after the resize the window is ${WIDTH}x$HEIGHT"
    point 300 200
    expect_screen moved

    # Scribble keeps the pointer on the canvas (x 208..608): dragged to x 100, the system pointer is
    # put back on the canvas's left edge at once, and the dot lands there. A click first sets the dot
    # where the drag starts: the drag's own press leaves one there when the program reads it before
    # the motion after it comes, and none when it reads the two together, and the press shows nothing
    # to wait for, the arrow covering its own hot spot.
    click 400 150
    xdotool mousedown 1
    point 100 150
    want_x=$(root_x 208 150)
    want_y=$(root_y 208 150)
    confined=
    for _ in $(seq 40); do
        eval "$(xdotool getmouselocation --shell)"
        if [ "$X" -eq "$want_x" ] && [ "$Y" -eq "$want_y" ]; then confined=1; break; fi
        sleep 0.1
    done
    xdotool mouseup 1
    [ -n "$confined" ] || fail "the system pointer is at $X,$Y, not on the canvas edge at $want_x,$want_y"
    expect_screen scribbled

    # Save opens the file dialog, Name edits the file name: typed keys arrive as PC key codes. Keys
    # are typed once the field shows its cursor, since a key may be read ahead of mouse input.
    click 244 287
    expect_screen save_dialog
    click 230 222
    expect_screen name_field
    # Home, then Left at the first position is refused with the error chirp on the speaker.
    xdotool type --delay 50 ab
    xdotool key Home Left Return
    expect_screen named
    # The chirp is a square wave rising from 220 Hz to 400 Hz: half periods of about 100 and 55
    # samples at 44,100 samples a second (16-bit, one channel).
    speaker_chirped() {
        od -An -v -td2 -w2 "$work/speaker.raw" | awk '
            { if ($1 != last) { if (last != 0 && run > 0) print run; run = 0; last = $1 } run++ }' |
            awk '$1 >= 99 && $1 <= 101 { low = 1 } $1 >= 54 && $1 <= 56 { high = 1 }
                END { exit !(low && high) }'
    }
    # The program queued the whole chirp before it read Return; SDL's audio thread writes the samples
    # out at the sound card's pace, so the file is read again until they are in it (up to 15 s).
    chirped=
    for _ in $(seq 60); do
        if [ -s "$work/speaker.raw" ] && speaker_chirped; then chirped=1; break; fi
        sleep 0.25
    done
    if [ -z "$chirped" ]; then
        [ -s "$work/speaker.raw" ] || fail "the speaker wrote no samples"
        fail "no 220 Hz and 400 Hz square wave among the speaker's samples"
    fi
    # Abort closes the dialog without saving.
    click 390 222
    expect_screen aborted

    # A request to close asks "Are you sure?" first; No goes on. Without a window manager there is
    # no close button to press, so the request is sent as a window manager sends it.
    python3 "$(dirname "$0")/close_window.py" "$window" || fail "the close request was not sent"
    expect_screen closing
    click 345 162
    expect_screen resumed
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended on a close request answered No"

    # Quit by mouse: Quit, then Yes.
    click 580 287
    expect_screen quitting
    click 280 162
    expect_clean_exit
    grep -q "Vellacourt" "$work/program.out" || fail "the exit notice is missing from standard output"
    [ ! -e "$work/run/quorvant.sav" ] || fail "Abort saved a drawing"
    [ ! -s "$work/program.err" ] || fail "standard error is not empty: $(cat "$work/program.err")"
}
window_session ""
window_session gl

# A renderer the program does not know is named on standard error, and the program goes on with
# the renderer it chooses itself.
(cd "$work/run" && QUORVANTIS_RENDERER=vulkan exec "$program" >"$work/program.out" \
    2>"$work/program.err") &
program_pid=$!
find_window
point 400 150
expect_screen start
grep -qx "QUORVANTIS_RENDERER is 'vulkan', not gl or software: the renderer is chosen by the graphics driver" \
    "$work/program.err" || fail "no message about the unknown renderer: $(cat "$work/program.err")"
echo "PASS: the real window matches the replay on both renderers and quits cleanly"
