#!/usr/bin/env bash
# Under address-space limits from 64 MB to 1 GB, every command of the table either works, writing
# the same bytes as it does without a limit, or says "out of memory" and exits 1 leaving no file
# behind; none ends by a signal (an abort is exit 134). The interactive program runs as the replay
# tool with a script. Sanitized builds cannot run under an address-space limit, so this runs
# against a release build (the Makefile's `test` target runs it on build/warnings); it is not a
# ctest test.
# Usage: memory_limits_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "${1:?usage: memory_limits_test.sh BUILD_DIR SOURCE_DIR}")
render=$build/quorvantis-render
replay=$build/quorvantis-replay
for binary in "$render" "$replay"; do
    [ -x "$binary" ] || { echo "FAIL: build $binary first"; exit 1; }
done
command -v prlimit >/dev/null || { echo "FAIL: prlimit (util-linux) is needed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- Inputs, made by the companion itself and ImageMagick.
inputs=$work/inputs
mkdir -p "$inputs"
(
    cd "$inputs" &&
    "$render" text "DEPTH" depth.png --size 200 &&
    "$render" depth depth.png drawing.sav &&
    "$render" text "O" frame.png --size 150 &&
    convert -size 4000x4000 gradient:white-black -interlace PNG interlaced.png &&
    convert -size 2000x2000 radial-gradient:white-black big.png &&
    convert -seed 3 -size 300x300 plasma:red-blue tile.png &&
    "$render" sirds depth.png stereo.png --seed 1 &&
    convert -size 200x3400 gradient:white-black tall.png &&
    "$render" sirds tall.png tall-stereo.png --seed 1 --oversample 1 --no-guide --width 1000 &&
    printf '%s\n' 'v 0 0 1' 'v -1 -1 0' 'v 1 -1 0' 'v 1 1 0' 'v -1 1 0' \
        'f 1 2 3' 'f 1 3 4' 'f 1 4 5' 'f 1 5 2' 'f 2 3 4' 'f 2 4 5' >pyramid.obj &&
    python3 -c "
n = 300  # a terrain of 180,000 triangles, which the model library reads in tens of MB
print(''.join('v %d %d %d\\n' % (i, j, (i * 7 + j * 13) % 17) for j in range(n + 1) for i in range(n + 1)))
for j in range(n):
    for i in range(n):
        a = j * (n + 1) + i + 1
        print('f %d %d %d\\nf %d %d %d' % (a, a + 1, a + n + 2, a, a + n + 2, a + n + 1))
" >terrain.obj &&
    cp "$build"/quorvant.dat "$build"/quorvant.hlp . &&
    printf '%s\n' 'click 175 90' 'click 139 201' 'drag 240 45 575 245 4' 'click 412 287' \
        'wait 2' 'snapshot' 'screen shown.png' 'click 146 320' 'click 244 287' 'click 308 222' \
        'page 1 page.png' >script
) >"$work/inputs.log" 2>&1 || { cat "$work/inputs.log"; echo "FAIL: the inputs could not be made"; exit 1; }

# ---- The commands: "$R" is the companion, "$Q" the replay tool (the interactive program).
commands=(
    '"$R" sirds interlaced.png out.png --seed 1'
    '"$R" sirds big.png out.png --seed 1 --width 6000 --colors 16'
    '"$R" sirds depth.png out.png --seed 1 --pattern tile.png --width 3000'
    '"$R" sirds depth.png frame.png drawing.sav out.gif --seed 1 --width 2500 --fresh-dots'
    '"$R" sirds drawing.sav - --seed 2 --width 4000 >out.png'
    '"$R" text WWWWWWWWWWWWWWWWWWWW out.png --size 2000'
    '"$R" decode stereo.png out.png'
    '"$R" decode tall-stereo.png out.pgm'
    '"$R" stereo drawing.sav out.png --seed 1 --scale 16'
    '"$R" stereo drawing.sav out.png --seed 1 --scale 12 --aspect'
    '"$R" stereo-map big.png out.png --seed 1 --scale 2 --aspect'
    '"$R" depth interlaced.png out.sav'
    '"$R" depthmap drawing.sav out.png --scale 16 --aspect'
    '"$R" model pyramid.obj out.png --width 4000 --height 3000'
    '"$R" model terrain.obj out.png --width 800 --height 600'
    '"$R" sirds pyramid.obj out.gif --seed 1 --turntable 4 --width 1500 --height 1000'
    '"$R" pair pyramid.obj out.png --width 2500 --height 1800 --anaglyph'
    '"$Q" --seed 1 script'
)
limits=(64 96 128 192 256 384 512 768 1024)

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# Runs command in a fresh folder of the inputs (under limit MB when given): its exit status, and
# its folder holding only what it made.
run() {
    local dir=$1 command=$2 limit=${3:-}
    mkdir -p "$dir"
    cp -p "$inputs"/* "$dir"/
    local prefix=()
    [ -n "$limit" ] && prefix=(prlimit --as=$((limit * 1024 * 1024)))
    (cd "$dir" && R=$render Q=$replay "${prefix[@]}" bash -c "$command" >stdout 2>stderr)
    local status=$?
    for input in "$inputs"/*; do
        cmp -s "$input" "$dir/$(basename "$input")" && rm -f "$dir/$(basename "$input")"
    done
    return $status
}

for i in "${!commands[@]}"; do
    command=${commands[$i]}
    reference=$work/$i/reference
    run "$reference" "$command"
    status=$?
    [ "$status" = 0 ] || { fail "without a limit, exit $status: $command: $(cat "$reference/stderr")"; continue; }
    worked=() refused=()
    for limit in "${limits[@]}"; do
        dir=$work/$i/$limit
        run "$dir" "$command" "$limit"
        status=$?
        if [ "$status" = 0 ]; then
            worked+=("$limit")
            diff -r -x stderr "$reference" "$dir" >/dev/null ||
                fail "under $limit MB it worked but wrote other bytes: $command"
        elif [ "$status" = 1 ] && grep -q "out of memory" "$dir/stderr"; then
            refused+=("$limit")
            made=$(cd "$dir" && ls -A | grep -vxE 'stdout|stderr|out.png' || true)
            # Writing to standard output leaves the redirection's file: it must be empty.
            [ -z "$made" ] && { [ ! -e "$dir/out.png" ] || [[ "$command" == *'>out.png'* && ! -s "$dir/out.png" ]]; } ||
                fail "under $limit MB it ran out of memory and left $(cd "$dir" && ls -A | tr '\n' ' '): $command"
        else
            fail "under $limit MB, exit $status: $command: $(tail -3 "$dir/stderr")"
        fi
    done
    echo "${command//\"/}: works at ${worked[*]:-none} MB; out of memory at ${refused[*]:-none} MB"
done
[ "$failed" = 0 ] && echo "PASS: every command works or says out of memory under every limit"
exit "$failed"
