#!/usr/bin/env bash
# The companion and netpbm's formats, with netpbm's own tools as the reference:
# - a table of netpbm inputs (each kind, 1, 4, 8 and 16 bits, plain and raw, alpha, standard
#   input) gives sirds, decode, stereo-map, depth and --pattern the same output byte for byte as
#   the same picture as a PNG made by pnmtopng or pamtopng;
# - bad headers, data cut short, a value over the maxval and maxvals of 0 or over 65535 are refused
#   with exit status 1, a message naming the file, and nothing written;
# - each output format holds the PNG's pixels (read back by pamtopnm), with the PAM's TUPLTYPE and
#   maxval as fits; a format that cannot hold the picture is a usage error, nothing written;
# - the engine's PNGs carry their dpi in a pHYs chunk, the faithful stereo-map's none;
# - the pipe pngtopam | sirds - - --format pbm | pnmtopng.
# Usage: render_netpbm_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: render_netpbm_test.sh BUILD_DIR SOURCE_DIR}")
render=$build/quorvantis-render
for tool in pnmtopng pamtopng pngtopam pamtopnm ppmtoppm pamdepth pnmtoplainpnm pamchannel \
    python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# ---- The pictures: a sphere of depth in grey (8 and 16 bits), colour and alpha ----
python3 - <<'EOF'
import math, struct
w, h = 200, 120
def depth(x, y, top):
    return max(0, min(top, int(top * (1 - math.hypot(x - 100, y - 60) / 70))))
def write(name, header, values, two=False):
    data = b''.join(struct.pack('>H', v) for v in values) if two else bytes(values)
    open(name, 'wb').write(header + data)
pixels = [(x, y) for y in range(h) for x in range(w)]
write('grey8.pgm', b'P5\n# a comment\n%d %d\n255\n' % (w, h), [depth(x, y, 255) for x, y in pixels])
# A comment straight after a number ends it, as white space does.
write('grey16.pgm', b'P5\n%d# the width\n%d\n65535\n' % (w, h), [depth(x, y, 65535) for x, y in pixels], True)
colour = [c for x, y in pixels for c in (depth(x, y, 255), (y * 255) // (h - 1), (x * 7) % 256)]
write('colour.ppm', b'P6\n%d %d\n255\n' % (w, h), colour)
write('colour16.ppm', b'P6\n%d %d\n65535\n' % (w, h),
      [min(65535, c * 257 + x % 3) for c, x in zip(colour, range(len(colour)))], True)
def pam(name, depth_, tupltype, maxval, values):
    write(name, b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n'
          % (w, h, depth_, maxval, tupltype), values)
pam('grey.pam', 1, b'GRAYSCALE', 255, [depth(x, y, 255) for x, y in pixels])
pam('greyalpha.pam', 2, b'GRAYSCALE_ALPHA', 255,
    [v for x, y in pixels for v in (depth(x, y, 255), (x * 255) // (w - 1))])
pam('rgb.pam', 3, b'RGB', 255, colour)
pam('rgbalpha.pam', 4, b'RGB_ALPHA', 255,
    [v for (x, y), i in zip(pixels, range(len(pixels)))
     for v in (colour[3 * i], colour[3 * i + 1], colour[3 * i + 2], 255 - (y * 255) // (h - 1))])
pam('bw.pam', 1, b'BLACKANDWHITE', 1, [1 if depth(x, y, 255) > 90 else 0 for x, y in pixels])
EOF
pamdepth 15 grey8.pgm >grey4.pgm
pamtopnm bw.pam >bw.pbm  # P4
for raw in grey8.pgm grey16.pgm grey4.pgm colour.ppm colour16.ppm bw.pbm; do
    pnmtoplainpnm "$raw" >"plain-$raw"
done

# ---- Inputs: each netpbm picture against the same picture as a PNG ----
# "FILE REFERENCE.png": the reference made by netpbm's own converters.
inputs=(
    "grey8.pgm" "grey16.pgm" "grey4.pgm" "plain-grey8.pgm" "plain-grey16.pgm" "plain-grey4.pgm"
    "colour.ppm" "colour16.ppm" "plain-colour.ppm" "plain-colour16.ppm"
    "bw.pbm" "plain-bw.pbm"
    "grey.pam" "greyalpha.pam" "rgb.pam" "rgbalpha.pam" "bw.pam"
)
for input in "${inputs[@]}"; do
    case $input in
        *.pam) pamtopng "$input" >"ref-$input.png" ;;
        *) pnmtopng "$input" >"ref-$input.png" ;;
    esac
done
# A 16-bit reference must stay 16 bits, or the row's equality says nothing about 16-bit reading.
python3 -c "import sys; d=open('ref-grey16.pgm.png','rb').read(); sys.exit(d[24] != 16)" ||
    fail "pnmtopng made grey16.pgm's reference in fewer than 16 bits"
commands=(
    "sirds --seed 1 --no-guide"
    "sirds --seed 2 --colors 16 --oversample 1"
    "decode --max-sep 60 --min-sep 40"
    "stereo-map --seed 3"
)
for input in "${inputs[@]}"; do
    for command in "${commands[@]}"; do
        read -r -a words <<<"$command"
        name=${words[0]}
        rm -f got.png want.png
        "$render" "$name" "$input" got.png "${words[@]:1}" || fail "$command of $input: exit $?"
        "$render" "$name" "ref-$input.png" want.png "${words[@]:1}"
        cmp -s got.png want.png || fail "$command of $input differs from the same picture as a PNG"
    done
    # The input into a drawing file, fitted into the canvas.
    rm -f got.sav want.sav
    "$render" depth "$input" got.sav || fail "depth of $input: exit $?"
    "$render" depth "ref-$input.png" want.sav
    cmp -s got.sav want.sav || fail "depth of $input differs from the same picture as a PNG"
    # The input as a texture tile: its colours and alpha as a PNG's.
    "$render" sirds grey8.pgm got.png --seed 4 --pattern "$input"
    "$render" sirds grey8.pgm want.png --seed 4 --pattern "ref-$input.png"
    cmp -s got.png want.png || fail "--pattern $input differs from the same picture as a PNG"
done
# From standard input and from a pipe.
"$render" sirds - got.png --seed 1 <grey16.pgm
"$render" sirds grey16.pgm want.png --seed 1
cmp -s got.png want.png || fail "sirds - <grey16.pgm differs from the file read by name"
cat plain-colour.ppm | "$render" decode - got.png --max-sep 60 --min-sep 40
"$render" decode colour.ppm want.png --max-sep 60 --min-sep 40
cmp -s got.png want.png || fail "decode of a plain PPM through a pipe differs from the raw file's"

# ---- Bad inputs: refused, named, nothing written ----
# "NAME|BYTES (printf)|WHAT THE MESSAGE SAYS"
bad=(
    "no-size.pgm|P5\n# nothing more\n|bad header"
    "letters.pgm|P5\nab 2\n255\n|bad header"
    "no-maxval.pgm|P2\n2 2\n|no maxval"
    "maxval0.pgm|P5\n2 2\n0\n\0\0\0\0|maxval 0"
    "maxval-big.pgm|P2\n2 2\n70000\n1 2 3 4\n|over 65535"
    "zero.ppm|P6\n0 2\n255\n|no pixels"
    "short.pgm|P5\n4 4\n255\nabcdefg|cut short"
    "short16.pgm|P5\n2 2\n65535\n\1\2\3\4\5\6\7|cut short"
    "short-plain.ppm|P3\n2 1\n255\n1 2 3 4\n|cut short"
    "short.pbm|P4\n9 3\n\377\200\377\200\377|cut short"
    "over.pgm|P2\n2 1\n10\n3 11\n|over the maxval"
    "over-raw.pgm|P5\n2 1\n10\n\3\13|over the maxval"
    "bad-bit.pbm|P1\n2 1\n0 2\n|bad value"
    "pam-depth.pam|P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n\1\2\3\4\5|DEPTH 5"
    "pam-type.pam|P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n\1|TUPLTYPE RGB"
    "pam-end.pam|P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n|ENDHDR"
    "pam-key.pam|P7\nWIDTH 1\nHEIGHT 1\nBREADTH 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\1|BREADTH"
    "huge.pgm|P5\n20001 2\n255\n|more than 20000 a side"
)
for row in "${bad[@]}"; do
    IFS='|' read -r file bytes says <<<"$row"
    printf "$bytes" >"$file"
    # A picture cut short fails once rows are written: the output, PNG or netpbm, is abandoned.
    for command in "sirds --seed 1" "decode" "stereo-map --seed 1"; do
        for output in out.png out.pam; do
            read -r -a words <<<"$command"
            rm -f "$output"
            status=0
            message=$("$render" "${words[0]}" "$file" "$output" "${words[@]:1}" 2>&1) || status=$?
            [ "$status" = 1 ] || fail "${words[0]} of $file: exit $status, not 1 ($message)"
            [[ $message == *"$file"* && $message == *"$says"* ]] ||
                fail "${words[0]} of $file: \"$message\" does not name the file and say \"$says\""
            [ ! -e "$output" ] || fail "${words[0]} of $file wrote $output"
        done
    done
done

# ---- Outputs: each format holds the PNG's pixels ----
# "COMMAND|INPUT|FORMATS it can be written in|FORMATS that cannot hold it"
outputs=(
    "sirds --seed 1|grey8.pgm|pbm pgm ppm pam|"
    "sirds --seed 1 --width 203 --oversample 1|grey8.pgm|pbm pgm ppm pam|"
    "sirds --seed 1 --pattern bw.pbm --no-guide --width 203|grey8.pgm|pbm pgm ppm pam|"
    "sirds --seed 1 --colors 16|grey8.pgm|ppm pam|pbm pgm"
    "sirds --seed 1 --pattern colour.ppm|grey8.pgm|ppm pam|pbm pgm"
    "sirds --seed 1 --pattern grey4.pgm --no-guide|grey8.pgm|pgm ppm pam|pbm"
    "decode|grey8.pgm|pgm ppm pam|pbm"
    "stereo-map --seed 5|grey8.pgm|pbm pgm ppm pam|"
    "text HI|-|pgm ppm pam|pbm"
    "pair --anaglyph|grey8.pgm|ppm pam|pbm pgm"
)
canon() { pamtopnm <"$1" | ppmtoppm; }
for row in "${outputs[@]}"; do
    IFS='|' read -r command input fits refused <<<"$row"
    read -r -a words <<<"$command"
    args=("${words[0]}")
    if [ "${words[0]}" = text ]; then args+=("${words[1]}"); words=("${words[@]:1}");
    else args+=("$input"); fi
    rm -f out.*
    "$render" "${args[@]}" out.png "${words[@]:1}"
    pngtopam out.png >png.pam
    want=$(canon png.pam | md5sum)
    for format in $fits; do
        upper=OUT.$(tr a-z A-Z <<<"$format")
        "$render" "${args[@]}" "$upper" "${words[@]:1}" || fail "$command to $upper: exit $?"
        [ "$(canon "$upper" | md5sum)" = "$want" ] ||
            fail "$command to $upper: not the PNG's pixels"
        "$render" "${args[@]}" - "${words[@]:1}" --format "$format" >stdout.out
        cmp -s stdout.out "$upper" || fail "$command - --format $format: not the bytes of $upper"
    done
    for format in $refused; do
        status=0
        message=$("$render" "${args[@]}" "out.$format" "${words[@]:1}" 2>&1) || status=$?
        [ "$status" = 2 ] || fail "$command to out.$format: exit $status, not 2"
        [[ $message == *"cannot hold"* ]] || fail "$command to out.$format: \"$message\""
        [ ! -e "out.$format" ] || fail "$command wrote out.$format, which cannot hold it"
    done
done
# The headers: raw forms, and PAM's tuple type and maxval as fits the picture.
# "COMMAND|OUTPUT|the header's first bytes"
headers=(
    "sirds grey8.pgm --seed 1|o.pbm|P4\n200 150\n"
    "sirds grey8.pgm --seed 1|o.pgm|P5\n200 150\n255\n"
    "sirds grey8.pgm --seed 1|o.ppm|P6\n200 150\n255\n"
    "sirds grey8.pgm --seed 1|o.pam|P7\nWIDTH 200\nHEIGHT 150\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n"
    "decode grey8.pgm|o.pam|P7\nWIDTH 200\nHEIGHT 120\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n"
    "sirds grey8.pgm --seed 1 --colors 4|o.pam|P7\nWIDTH 200\nHEIGHT 150\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n"
)
for row in "${headers[@]}"; do
    IFS='|' read -r command output header <<<"$row"
    read -r -a words <<<"$command"
    rm -f "$output"
    "$render" "${words[@]:0:2}" "$output" "${words[@]:2}"
    want=$(printf "$header" | od -c)
    got=$(head -c "$(printf "$header" | wc -c)" "$output" | od -c)
    [ "$got" = "$want" ] || fail "$command to $output: the header is not $header"
done
# A bad --format, and --format for an animation.
status=0
"$render" sirds grey8.pgm o.png --format jpeg 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--format jpeg: exit $status, not 2"
status=0
"$render" sirds grey8.pgm o.gif --format pam 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "an animation with --format: exit $status, not 2"

# ---- The dpi in a pHYs chunk ----
# "COMMAND|pixels a metre, or none"
phys=(
    "sirds grey8.pgm o.png --seed 1|3937"
    "sirds grey8.pgm o.png --seed 1 --dpi 300|11811"
    "sirds grey8.pgm o.png --seed 1 --dpi 72.5 --colors 16|2854"
    "sirds grey8.pgm o.png --seed 1 --pattern rgbalpha.pam|3937"
    "decode grey8.pgm o.png --dpi 50|1969"
    "text HI o.png|3937"
    "stereo-map grey8.pgm o.png --seed 1|none"
)
for row in "${phys[@]}"; do
    IFS='|' read -r command want <<<"$row"
    read -r -a words <<<"$command"
    "$render" "${words[@]}"
    got=$(python3 - <<'EOF'
import struct
d = open('o.png', 'rb').read()
at, found = 8, 'none'
while at < len(d):
    n, kind = struct.unpack('>I4s', d[at:at + 8])
    if kind == b'pHYs':
        x, y, unit = struct.unpack('>IIB', d[at + 8:at + 17])
        found = f'{x}' if x == y and unit == 1 else f'{x} {y} unit {unit}'
    at += 12 + n
print(found)
EOF
)
    [ "$got" = "$want" ] || fail "$command: pHYs $got, not $want"
done

# ---- The pipe ----
pnmtopng grey16.pgm >map.png
pngtopam map.png | "$render" sirds - - --format pbm --seed 1 | pnmtopng >piped.png
"$render" sirds map.png direct.png --seed 1
[ "$(pngtopam piped.png | canon /dev/stdin | md5sum)" = \
  "$(pngtopam direct.png | canon /dev/stdin | md5sum)" ] ||
    fail "pngtopam | sirds - - --format pbm | pnmtopng: not the pixels of sirds map.png"

[ "$failed" = 0 ] && echo "PASS: netpbm pictures in and out as PNGs, their failures, pHYs, the pipe"
exit "$failed"
