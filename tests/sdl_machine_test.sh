#!/usr/bin/env bash
# What the real machine does by itself, outside the program, in a window under a virtual X server
# with no window manager: the snapshot key (F12 and Print Screen) writes the very files the
# replay's `snapshot` writes for the same steps, on the work screen, in the file dialog while a
# name is typed (the key never reaches the program) and in the result view, with the answer in the
# title and on the console and the title back afterwards; Alt+Enter fills the display and comes
# back whole and centred; and the console shows only the program's own lines when there is no
# sound card and no display at all (with the reason for no display).
# Usage: sdl_machine_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_machine_test.sh BUILD_DIR SOURCE_DIR}"

# ---- Without a display: the program's two lines on standard error after the machine's reason,
# and nothing else (the Wayland client library has its complaint about a missing XDG_RUNTIME_DIR
# to make).
set +e
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 60 "$program" \
    >"$work/nodisplay.out" 2>"$work/nodisplay.err")
code=$?
set -e
[ "$code" -eq 1 ] || fail "without a display the exit code is $code, not 1"
printf '%s\nSorry, you must have at least EGA level graphics\nto use Quorvantis.\n' \
    "quorvantis: no display: neither DISPLAY nor WAYLAND_DISPLAY is set" |
    cmp -s - "$work/nodisplay.err" ||
    fail "without a display standard error is not just the reason and the program's message: $(cat "$work/nodisplay.err")"

# ---- The replay of the same steps. Each `snapshot` stands where the window gets F12 or Print
# Screen; the pictures are those the window is waited for before each key.
cat >"$work/reference/script" <<'EOF'
move 400 150
screen start.png
snapshot
click 620 150
click 244 287
screen save_dialog.png
click 230 222
screen name_field.png
type ab
screen typed.png
snapshot
type c
screen typed_more.png
key 13
click 390 222
screen aborted.png
click 412 287
screen picture.png
snapshot
click 600 150
click 146 320
screen returned.png
move 300 200
screen full.png
move 400 150
screen windowed.png
click 580 287
click 280 162
EOF
replay_reference
for n in 001 002 003; do
    [ -s "$work/reference/quorvantis-$n.png" ] || fail "the replay wrote no quorvantis-$n.png"
done

# ---- The window. The sound library finds no card whatever the machine has: its default device
# names a card that is nowhere, and it would say so on standard error.
start_xvfb
printf 'pcm.!default { type hw card nosuchcard }\n' >"$work/nocard.conf"
# The program seeds the stereogram from the time of day in hundredths of a second as it starts:
# in UTC, the seed is one of the hundredths between the launch and the window's appearance.
launched=$(date -u +%s%N)
(cd "$work/run" && TZ=UTC SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/nocard.conf" \
    exec "$program" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
find_window
shown=$(date -u +%s%N)
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1280x960"
windowed=("$WIDTH" "$HEIGHT" "$X" "$Y")

# F12 on the work screen: the picture, and its name in the title for a few seconds.
point 400 150
expect_screen start
xdotool key F12
expect_title "Quorvantis: saved quorvantis-001.png"
cmp -s "$work/run/quorvantis-001.png" "$work/reference/quorvantis-001.png" ||
    fail "F12 on the work screen wrote another picture than the replay's snapshot"
expect_title "Quorvantis"

# Print Screen in the file dialog while a name is typed: the field takes the letters typed
# before and after it, and nothing of the key itself.
focus_click 620 150
click 244 287
expect_screen save_dialog
click 230 222
expect_screen name_field
xdotool type --delay 50 ab
expect_screen typed
xdotool key Print
expect_title "Quorvantis: saved quorvantis-002.png"
xdotool type c
expect_screen typed_more
cmp -s "$work/run/quorvantis-002.png" "$work/reference/quorvantis-002.png" ||
    fail "Print Screen in the file dialog wrote another picture than the replay's snapshot"
xdotool key Return
click 390 222
expect_screen aborted

# F12 in the result view, once it is up (the random dots aside, the field x 80..559, y 55..294).
click 412 287
expect_screen_outside picture 80 55 559 294
xdotool key F12
expect_title "Quorvantis: saved quorvantis-003.png"
# The pointer is hidden there, so the picture is the window's own, pixel for pixel.
xwd -root -silent | convert xwd:- -crop "${picture_w}x${picture_h}+${picture_x}+${picture_y}" \
    +repage "$work/window.png"
differ=$(compare -metric AE "$work/window.png" "$work/run/quorvantis-003.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the snapshot of the result view differs from the window in $differ pixels"
# It is the replay's snapshot for the seed the program took: the companion draws the stereogram
# of the empty canvas for each seed in turn until one is the snapshot's.
convert -size 401x241 xc:black "$work/black.png"
"$render" depth "$work/black.png" "$work/empty.sav" || fail "quorvantis-render made no drawing"
convert "$work/run/quorvantis-003.png" -filter point -resize '640x350!' "$work/result.png"
seed=
for ((hundredth = launched / 10000000; hundredth <= shown / 10000000; hundredth++)); do
    candidate=$((hundredth % 8640000))
    "$render" stereo "$work/empty.sav" "$work/render.png" --seed "$candidate" ||
        fail "quorvantis-render failed on the empty drawing"
    differ=$(compare -metric AE "$work/render.png" "$work/result.png" null: 2>&1) || true
    [ "$differ" = 0 ] && { seed=$candidate; break; }
done
[ -n "$seed" ] || fail "the snapshot of the result view is the stereogram of none of the seeds"
replay_seeded "$work/seeded" "$seed"
cmp -s "$work/run/quorvantis-003.png" "$work/seeded/quorvantis-003.png" ||
    fail "F12 in the result view wrote another picture than the replay's snapshot for seed $seed"
click 600 150
click 146 320
expect_screen returned
expect_title "Quorvantis"

# Alt+Enter without a window manager: the window itself covers the display, the picture whole
# and centred at scale 2, the pointer mapped through it; Alt+Enter again brings the window back
# where it was, whole and centred, pointer and all.
eval "$(xdotool getdisplaygeometry --shell)"
xdotool key alt+Return
expect_geometry "$WIDTH" "$HEIGHT" 0 0
[ "$k" -eq 2 ] || fail "full screen shows the picture at scale $k"
point 300 200
expect_screen full
xdotool key alt+Return
expect_geometry "${windowed[@]}"
point 400 150
expect_screen windowed

# Quit, answered Yes. Nothing but the program's own lines reached the console, each snapshot's
# answer as the title gave it: the sound library's complaint about its card went nowhere.
click 580 287
click 280 162
expect_clean_exit
printf 'quorvantis: saved quorvantis-%s.png\n' 001 002 003 | cmp -s - "$work/program.err" ||
    fail "standard error holds more or less than the snapshots' lines: $(cat "$work/program.err")"
grep -q "Vellacourt" "$work/program.out" || fail "the exit notice is missing from standard output"
snapshots=$(cd "$work/run" && echo quorvantis-*)
[ "$snapshots" = "quorvantis-001.png quorvantis-002.png quorvantis-003.png" ] ||
    fail "the snapshots in the folder are $snapshots, not 001 to 003"
echo "PASS: the snapshot key, full screen and the console of the real machine"
