#!/usr/bin/env bash
# The real window told to end from outside, as a logout, `kill` or Ctrl-C in the terminal does:
# TERM and INT end the program at once, with no question, by that signal, and the drawing on the
# canvas is kept in rescue01.sav, byte for byte what the replay tool keeps for the same steps; an
# empty canvas leaves no file. The window's close button still asks first (sdl_machine_test).
# Usage: sdl_signal_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_signal_test.sh BUILD_DIR SOURCE_DIR}"

line_tool=(175 61)
line_from=(250 60)
line_to=(450 200)
margin=(620 150)

# The replay of the same steps, with its rescue file.
cat >"$work/reference/script" <<EOF
move ${margin[*]}
screen start.png
click ${margin[*]}
click ${line_tool[*]}
drag ${line_from[*]} ${line_to[*]} 4
wait 2
signal TERM
EOF
{ (cd "$work/reference" && exec "$replay" script >/dev/null 2>"$work/replay.err"); } 2>/dev/null ||
    true
[ -s "$work/reference/rescue01.sav" ] || fail "the replay kept no rescue file: $(cat "$work/replay.err")"

start_xvfb
# Runs the program in $work/run, draws the line when asked, sends the signal and checks how it
# ended: by that signal, within a few seconds, with its message.
session() {
    local signal=$1 draw=$2 number
    number=$(kill -l "$signal")
    rm -f "$work/run"/rescue*.sav
    (cd "$work/run" && SDL_AUDIODRIVER=dummy exec "$program" >"$work/program.out" \
        2>"$work/program.err") &
    program_pid=$!
    find_window
    # The work screen ready for input before the first click, as in the replay.
    point "${margin[@]}"
    expect_screen start
    focus_click "${margin[@]}"
    if [ "$draw" = yes ]; then
        click "${line_tool[@]}"
        point "${line_from[@]}"
        xdotool mousedown 1
        for step in 1 2 3 4; do
            point $((line_from[0] + (line_to[0] - line_from[0]) * step / 4)) \
                $((line_from[1] + (line_to[1] - line_from[1]) * step / 4))
        done
        xdotool mouseup 1
        sleep 0.5
    fi
    kill -"$signal" "$program_pid"
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program_pid" 2>/dev/null && fail "the program still runs 5 s after $signal"
    local code=0
    wait "$program_pid" || code=$?
    program_pid=
    [ "$code" -eq $((128 + number)) ] || fail "after $signal the exit status is $code"
}

session TERM yes
cmp -s "$work/run/rescue01.sav" "$work/reference/rescue01.sav" ||
    fail "after TERM the rescue file is not the replay's drawing"
grep -q "quorvantis: ended by TERM: the drawing was saved as rescue01.sav" "$work/program.err" ||
    fail "the console does not say where the drawing went"

session INT yes
cmp -s "$work/run/rescue01.sav" "$work/reference/rescue01.sav" ||
    fail "after INT the rescue file is not the replay's drawing"

session TERM no
[ -e "$work/run/rescue01.sav" ] && fail "an empty canvas was written to a rescue file"
grep -q "the canvas was empty: nothing was saved" "$work/program.err" ||
    fail "the console does not say that nothing was saved"
echo "PASS: TERM and INT end the window at once, the drawing kept in a rescue file"
