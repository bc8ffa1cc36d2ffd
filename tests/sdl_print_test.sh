#!/usr/bin/env bash
# The print key of the real machine, in a window under a virtual X server with no window manager:
# Shift+F12 on the work screen, Shift+Print Screen over the open file dialog and Shift+F12 on the
# result view each write the next quorvantis-print-NNN.png, byte for byte what `quorvantis-render
# sirds` makes of the drawing saved at the print's settings for the seed the clock gave, and what
# the replay's `print` writes for that seed; the title and the console say so; the window shows
# what it showed before, and the program never sees the key.
# Usage: sdl_print_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_print_test.sh BUILD_DIR SOURCE_DIR}"

# The drawing both the replay and the window make, in the replay's words (the window takes them
# through take_steps): two filled circles, one of them red.
drawing='click 175 117
click 139 229
click 360 140
click 410 180
click 139 201
click 300 100
click 330 120'
# The name field holds the last name: this many presses of Delete empty all of it but its last
# character, which the name typed then overwrites.
deletes=25

# ---- The replay of the same steps: the screens the window is waited for. Each `print` stands
# where the window gets the print key.
cat >"$work/reference/script" <<EOF
move 400 150
screen start.png
click 620 150
$drawing
move 620 150
screen drawn.png
click 244 287
click 230 222
$(for _ in $(seq "$deletes"); do echo "ext 83"; done)
type a.sav
key 13
click 300 222
move 620 150
screen saved.png
print
screen saved.png
click 244 287
move 620 150
screen dialog.png
print
screen dialog.png
click 390 222
move 620 150
screen aborted.png
click 412 287
screen picture.png
print
click 600 150
click 146 320
move 620 150
screen returned.png
click 580 287
click 280 162
EOF
replay_reference
[ -s "$work/reference/a.sav" ] || fail "the replay saved no a.sav"

# ---- The window, seeded by the clock in UTC.
start_xvfb
(cd "$work/run" && TZ=UTC exec "$program" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
find_window

# The replay's `click X Y` lines, one a line, clicked in the window.
take_steps() {
    local verb x y
    while read -r verb x y; do
        [ "$verb" = click ] || fail "take_steps takes clicks, not: $verb $x $y"
        click "$x" "$y"
    done <<<"$1"
}

# The hundredth of the day (UTC) now.
hundredth_now() { echo $(($(date -u +%s%N) / 10000000 % 8640000)); }

# The print key KEY: waits for the title to name print N and the window to show the screen NAME
# still, and sets `seed` to the clock's reading the print took: the first hundredth from the key
# on whose print by the companion, of the drawing saved, is the file.
print_key() {
    local key=$1 number=$2 screen=$3 from last candidate
    from=$(hundredth_now)
    xdotool key "$key"
    expect_title "Quorvantis: printed quorvantis-print-$number.png"
    last=$(hundredth_now)
    [ "$screen" = - ] || expect_screen "$screen"
    seed=
    for ((candidate = from; candidate <= last; candidate++)); do
        "$render" sirds "$work/run/a.sav" "$work/companion.png" --dpi 300 --width-in 10 \
            --seed "$candidate" || fail "quorvantis-render failed on the drawing saved"
        if cmp -s "$work/companion.png" "$work/run/quorvantis-print-$number.png"; then
            seed=$candidate
            return 0
        fi
    done
    fail "print $number is the companion's print of the drawing for none of the seeds $from..$last"
}

point 400 150
expect_screen start
focus_click 620 150
take_steps "$drawing"
point 620 150
expect_screen drawn
click 244 287
click 230 222
xdotool key --delay 20 --repeat "$deletes" Delete
xdotool type --delay 50 a.sav
xdotool key Return
click 300 222
point 620 150
expect_screen saved
cmp -s "$work/run/a.sav" "$work/reference/a.sav" || fail "the window saved another drawing than the replay"

# On the work screen.
print_key shift+F12 001 saved
seeds=("$seed")
# Over the file dialog, which covers the canvas: the drawing as it stands, the dialog's cover
# taken off.
click 244 287
point 620 150
expect_screen dialog
print_key shift+Print 002 dialog
seeds+=("$seed")
click 390 222
point 620 150
expect_screen aborted
# On the result view (its random dots seeded by the clock too, so only its frame is compared).
click 412 287
expect_screen_outside picture 80 55 559 294
print_key shift+F12 003 -
seeds+=("$seed")
expect_screen_outside picture 80 55 559 294
click 600 150
click 146 320
point 620 150
expect_screen returned
expect_title "Quorvantis"

# The replay's print, at each seed the window took, writes the window's file.
for i in 0 1 2; do
    number=00$((i + 1))
    replay_seeded "$work/seed$i" "${seeds[$i]}"
    cmp -s "$work/seed$i/quorvantis-print-$number.png" "$work/run/quorvantis-print-$number.png" ||
        fail "the window's print $number is not the replay's print for seed ${seeds[$i]}"
done

# Quit, answered Yes; the console told each print.
click 580 287
click 280 162
expect_clean_exit
printf 'quorvantis: printed quorvantis-print-%s.png\n' 001 002 003 | cmp -s - "$work/program.err" ||
    fail "standard error holds more or less than the prints' lines: $(cat "$work/program.err")"
prints=$(cd "$work/run" && echo quorvantis-*)
[ "$prints" = "quorvantis-print-001.png quorvantis-print-002.png quorvantis-print-003.png" ] ||
    fail "the files in the folder are $prints, not the three prints"
echo "PASS: the print key of the real machine, seeds ${seeds[*]}"
