#!/usr/bin/env bash
# One whole session in the real window, driven as a person would with the system pointer: a line
# and a filled circle, Process, Return, Save, New, Load and Quit. The window must show what the
# replay tool shows for the same steps (the random dots aside, which must be the companion
# renderer's for the seed the program took), the saved drawing must be the replay's byte for byte,
# and the program must end with exit code 0 and the replay's exit notice.
# Usage: sdl_session_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_session_test.sh BUILD_DIR SOURCE_DIR}"

# The places the session uses, in screen pixels: the middles of buttons, and points on the canvas
# (x 208..608, y 25..265).
line_tool=(175 61)
filled_circle_tool=(175 117)
red=(139 229)
new=(160 287)
save=(244 287)
load=(328 287)
process=(412 287)
quit=(580 287)
do_it=(308 222)
yes=(280 162)
return_button=(146 320)
line_from=(250 60)
line_to=(450 200)
line_steps=4
centre=(400 150)
outside=(440 170)
beside_field=(600 150)  # the click that brings the result view's buttons, off the dot field
margin=(620 150)        # the blue margin right of the canvas, where a click does nothing

# ---- The replay of the same session, with its pictures at the moments the window is checked.
cat >"$work/reference/script" <<EOF
move ${margin[*]}
screen start.png
click ${margin[*]}
click ${line_tool[*]}
drag ${line_from[*]} ${line_to[*]} $line_steps
click ${red[*]}
click ${filled_circle_tool[*]}
click ${centre[*]}
click ${outside[*]}
screen drawn.png
click ${process[*]}
screen picture.png
click ${beside_field[*]}
screen buttons.png
click ${return_button[*]}
screen returned.png
click ${save[*]}
screen save_dialog.png
click ${do_it[*]}
screen saved.png
click ${new[*]}
click ${yes[*]}
screen cleared.png
click ${load[*]}
click ${do_it[*]}
screen loaded.png
click ${quit[*]}
click ${yes[*]}
EOF
set +e
(cd "$work/reference" && "$replay" --seed 1 script >"$work/replay.out" 2>"$work/replay.err")
code=$?
set -e
[ "$code" -eq 0 ] || fail "the replay of the session ended with exit code $code: $(cat "$work/replay.err")"
grep -q "replay: script ended" "$work/replay.err" && fail "the replay did not quit at the end of the session"
for picture in start drawn picture buttons returned save_dialog saved cleared loaded; do
    [ -s "$work/reference/$picture.png" ] || fail "the replay tool wrote no $picture.png"
done
[ -s "$work/reference/quorvant.sav" ] || fail "the replay saved no drawing"

# ---- The real program in a virtual X server.
start_xvfb
# The program seeds its random dots from the time of day in hundredths of a second as it starts:
# in UTC, the seed is one of the hundredths between the launch and the window's appearance.
launched=$(date -u +%s%N)
(cd "$work/run" && TZ=UTC SDL_AUDIODRIVER=dummy exec "$program" >"$work/program.out" \
    2>"$work/program.err") &
program_pid=$!
find_window
shown=$(date -u +%s%N)

# The program seeds the stereogram's dots from the time of day and the replay from --seed, so
# the result view is compared with the replay's off the dot field (x 80..559, y 55..294) only:
# the guide marks, the buttons and the pointer; on the field only black and white, in no trivial
# proportion. (The field itself is checked after the session, once its seed is found.) Waits up
# to 30 s, since the sanitized generator takes its time.
field=(80 55 559 294)
expect_result_view() {
    local name=$1 off= odd= mean=
    for _ in $(seq 60); do
        capture_screen "$name"
        convert "$work/$name.png" -fill black -draw "rectangle ${field[*]}" "$work/off_field.png"
        convert "$work/reference/$name.png" -fill black -draw "rectangle ${field[*]}" \
            "$work/reference/off_field.png"
        off=$(compare -metric AE "$work/off_field.png" "$work/reference/off_field.png" null: 2>&1) ||
            true
        if [ "$off" = 0 ]; then
            local crop="$((field[2] - field[0] + 1))x$((field[3] - field[1] + 1))+${field[0]}+${field[1]}"
            odd=$(convert "$work/$name.png" -crop "$crop" +repage -fill black -opaque white \
                -format '%[max]' info:)
            mean=$(convert "$work/$name.png" -crop "$crop" +repage -format '%[fx:int(100*mean)]' info:)
            [ "$odd" = 0 ] || fail "the dot field of $name holds colours other than black and white"
            [ "$mean" -ge 30 ] && [ "$mean" -le 70 ] || fail "the dot field of $name is $mean% white"
            return 0
        fi
        sleep 0.5
    done
    fail "the window differs from the replay's $name.png off the dot field in $off pixels"
}

# The work screen, ready for input, before the first click.
point "${margin[@]}"
expect_screen start
focus_click "${margin[@]}"

# A line dragged across the canvas in white, the colour at start.
click "${line_tool[@]}"
point "${line_from[@]}"
xdotool mousedown 1
for step in $(seq "$line_steps"); do
    point $((line_from[0] + (line_to[0] - line_from[0]) * step / line_steps)) \
        $((line_from[1] + (line_to[1] - line_from[1]) * step / line_steps))
done
xdotool mouseup 1
# A filled circle in light red: a click at the centre, a click where the outside should be.
click "${red[@]}"
click "${filled_circle_tool[@]}"
click "${centre[@]}"
click "${outside[@]}"
expect_screen drawn

# Process: the picture comes up alone; a click brings the buttons; Return goes back.
click "${process[@]}"
expect_result_view picture
click "${beside_field[@]}"
expect_result_view buttons
click "${return_button[@]}"
expect_screen returned

# Save with the name it offers, quorvant.sav.
click "${save[@]}"
expect_screen save_dialog
click "${do_it[@]}"
expect_screen saved
for _ in $(seq 50); do [ -s "$work/run/quorvant.sav" ] && break; sleep 0.1; done
cmp -s "$work/run/quorvant.sav" "$work/reference/quorvant.sav" ||
    fail "the saved drawing differs from the replay's ($(stat -c %s "$work/run/quorvant.sav") bytes)"

# New, answered Yes, clears the canvas; Load with the same name brings the drawing back.
click "${new[@]}"
click "${yes[@]}"
expect_screen cleared
click "${load[@]}"
click "${do_it[@]}"
expect_screen loaded

# Quit, answered Yes.
click "${quit[@]}"
click "${yes[@]}"
expect_clean_exit
cmp -s "$work/program.out" "$work/replay.out" ||
    fail "the program's closing output differs from the replay's: $(diff "$work/replay.out" "$work/program.out")"
grep -q "Vellacourt" "$work/program.out" || fail "the exit notice is missing from standard output"
cmp -s "$work/run/quorvant.sav" "$work/reference/quorvant.sav" ||
    fail "the drawing file changed after Load"

# The picture the window showed is the generator's for one of those seeds, exactly: the companion
# renderer draws the saved drawing's stereogram for each in turn, the earliest first.
seed=
for ((hundredth = launched / 10000000; hundredth <= shown / 10000000; hundredth++)); do
    candidate=$((hundredth % 8640000))
    "$render" stereo "$work/reference/quorvant.sav" "$work/render.png" --seed "$candidate" ||
        fail "quorvantis-render failed on the saved drawing"
    differ=$(compare -metric AE "$work/render.png" "$work/picture.png" null: 2>&1) || true
    [ "$differ" = 0 ] && { seed=$candidate; break; }
done
[ -n "$seed" ] || fail "the stereogram in the window is none of the time of day's between the" \
    "launch and the window ($(((shown - launched) / 10000000 + 1)) seeds)"
echo "PASS: a whole session in the real window matches the replay, and the saved drawing too"
