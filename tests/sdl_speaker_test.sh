#!/usr/bin/env bash
# What the real window holds while it rests, under a virtual X server with SDL's disk audio driver
# as the sound card (the speaker's samples land in a file, at the card's pace, for as long as the
# device is open): at rest the device is closed, so the file stops growing within a few seconds
# of the start; a tone opens it again and sounds whole (the error chirp, a square wave from
# 220 Hz to 400 Hz), and the device closes again after it. And the OpenGL probe that chose SDL's
# software renderer here (the server's OpenGL runs on the processor) has left none of Mesa's
# llvmpipe worker threads behind, which the window held to OpenGL has.
# Usage: sdl_speaker_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
start_window_test "${1:?usage: sdl_speaker_test.sh BUILD_DIR SOURCE_DIR}"

cat >"$work/reference/script" <<'EOF2'
move 400 150
screen start.png
click 620 150
click 244 287
screen save_dialog.png
click 230 222
screen name_field.png
EOF2
replay_reference

start_xvfb
speaker=$work/speaker.raw

# The threads of the program whose name starts with llvmpipe.
llvmpipe_threads() {
    cat /proc/"$program_pid"/task/*/comm 2>/dev/null | grep -c '^llvmpipe' || true
}

# Waits up to 15 s for the speaker's file to keep its size for 2 s: the device is closed.
expect_speaker_at_rest() {
    local size last= same=0
    for _ in $(seq 60); do
        size=$(stat -c %s "$speaker" 2>/dev/null || echo 0)
        if [ "$size" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 8 ] && return 0
        else
            same=0
        fi
        last=$size
        sleep 0.25
    done
    fail "the speaker's device is still open at rest: its file grew to $size bytes"
}

# Half periods of about 100 and 55 samples at 44,100 samples a second (16-bit, one channel).
speaker_chirped() {
    od -An -v -td2 -w2 "$speaker" | awk '
        { if ($1 != last) { if (last != 0 && run > 0) print run; run = 0; last = $1 } run++ }' |
        awk '$1 >= 99 && $1 <= 101 { low = 1 } $1 >= 54 && $1 <= 56 { high = 1 }
            END { exit !(low && high) }'
}

# ---- The renderer the program chooses, and the speaker.
(cd "$work/run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$speaker" \
    exec "$program" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
find_window
point 400 150
expect_screen start
[ "$(llvmpipe_threads)" = 0 ] ||
    fail "the program holds $(llvmpipe_threads) llvmpipe threads on the software renderer"
[ -e "$speaker" ] || fail "the speaker's device was never opened"
expect_speaker_at_rest

# Home, then Left at the first position of the file dialog's name: the error chirp.
focus_click 620 150
click 244 287
expect_screen save_dialog
click 230 222
expect_screen name_field
: >"$speaker"
xdotool type --delay 50 ab
xdotool key Home Left
chirped=
for _ in $(seq 60); do
    if [ -s "$speaker" ] && speaker_chirped; then chirped=1; break; fi
    sleep 0.25
done
[ -n "$chirped" ] || fail "no 220 Hz and 400 Hz square wave among the speaker's samples after the chirp"
expect_speaker_at_rest
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

# ---- Held to OpenGL, which runs on the processor here: its workers are there while it is used.
(cd "$work/run" && QUORVANTIS_RENDERER=gl SDL_AUDIODRIVER=dummy \
    exec "$program" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
find_window
point 400 150
expect_screen start
[ "$(llvmpipe_threads)" -gt 0 ] ||
    fail "held to OpenGL the program shows no llvmpipe threads: this server's OpenGL is not llvmpipe"
echo "PASS: at rest the speaker's device is closed and no llvmpipe worker is left"
