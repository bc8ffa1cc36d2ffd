#!/usr/bin/env bash
# Makes the pictures of docs/quorvantis-render.md: every example command of its "Examples"
# section, run in the order shown, on inputs this script makes itself (ImageMagick draws the
# depth pictures and the texture tile; the companion makes the rest).
#
#   bash docs/examples/make_examples.sh BUILD_DIR [OUT_DIR]
#
# BUILD_DIR holds the built quorvantis-render; OUT_DIR (default: this script's folder) takes the
# pictures. The commands run inside OUT_DIR, so they name their files as the document does.
set -euo pipefail
build=$(cd "${1:?usage: make_examples.sh BUILD_DIR [OUT_DIR]}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$(dirname "$0")}
mkdir -p "$out"
cd "$out"
quorvantis-render() { "$build/quorvantis-render" "$@"; }

# ---- Inputs ----
# depth.png, 400 x 240: a flat rectangle at grey 128 and a dome rising to white, on black.
convert -size 400x240 xc:black \( -size 180x180 radial-gradient:white-black \) \
    -geometry +190+30 -compose lighten -composite -fill gray50 \
    -draw "rectangle 30 50 120 190" -depth 8 -colorspace Gray depth.png
# The same, darker nearer.
convert depth.png -negate depth-negated.png
# ramp.png, 400 x 160: depth rising evenly from the far plane at the left to the near at the right.
convert -size 160x400 gradient:white-black -rotate 90 -depth 8 -colorspace Gray ramp.png
# frame-1.png .. frame-4.png, 300 x 160: a disc moving from left to right.
for i in 1 2 3 4; do
    convert -size 300x160 xc:black -fill white -draw "circle $((30 + 50 * i)),80 $((30 + 50 * i)),130" \
        -depth 8 -colorspace Gray "frame-$i.png"
done
# tile.png, 60 x 60: a texture tile in a few hundred colours.
convert -seed 7 -size 60x60 plasma:orange-navy -blur 0x1 -depth 8 tile.png

# 3D models, written by model_fixtures.py beside this script: scene.obj, a cube and a sphere on a
# slab; step.obj, a box with a step on its left front; sphere.ply, the sphere alone with colours at
# its vertices.
python3 "$here/model_fixtures.py" examples
# scene.png, 400 x 240: a picture of depth.png's scene, for pair.
convert -seed 3 -size 400x240 plasma:gold-teal -blur 0x1 -depth 8 scene.png

# ---- The engine: sirds, decode, text ----
quorvantis-render sirds depth.png sirds.png --seed 1
quorvantis-render sirds depth.png sirds-colors.png --seed 1 --colors 16
quorvantis-render sirds depth.png sirds-colors-256.png --seed 1 --colors 256 --no-guide
quorvantis-render sirds depth.png sirds-pattern.png --pattern tile.png
quorvantis-render sirds depth.png sirds-cross-eyed.png --seed 1 --cross-eyed
quorvantis-render sirds depth-negated.png sirds-invert.png --seed 1 --invert
quorvantis-render sirds depth.png sirds-geometry.png --seed 1 --dpi 80 --eye-sep 2.4 --depth 0.4
quorvantis-render sirds depth.png sirds-width.png --seed 1 --width 300
quorvantis-render sirds depth.png sirds-width-in.png --seed 1 --width-in 3.5 --dpi 80 --guide
quorvantis-render sirds depth.png sirds-one-thread.png --seed 1 --threads 1
cmp sirds.png sirds-one-thread.png && rm sirds-one-thread.png
quorvantis-render sirds ramp.png ramp-oversample-1.png --seed 1 --oversample 1
quorvantis-render sirds ramp.png ramp-oversample-4.png --seed 1 --oversample 4
quorvantis-render decode ramp-oversample-1.png ramp-decoded-1.png --min-sep 98 --max-sep 127
quorvantis-render decode ramp-oversample-4.png ramp-decoded-4.png --min-sep 98 --max-sep 127
quorvantis-render decode sirds.png decoded.png
quorvantis-render decode sirds-cross-eyed.png decoded-cross-eyed.png --cross-eyed --threads 1
quorvantis-render decode sirds-geometry.png decoded-geometry.png --dpi 80 --eye-sep 2.4 --depth 0.4
quorvantis-render text "DEPTH" text.png --size 60
quorvantis-render text "3D" text-small.png --size 24
quorvantis-render sirds text.png text-sirds.png --seed 1 --pattern tile.png
quorvantis-render sirds frame-1.png frame-2.png frame-3.png frame-4.png animation.gif --seed 1 --delay 200
quorvantis-render sirds frame-1.png frame-2.png frame-3.png frame-4.png animation-fresh.gif --seed 1 --delay 200 --fresh-dots


# ---- 3D models: model, sirds of a model, turntables, pair ----
quorvantis-render model scene.obj model.png --width 400 --height 300 --yaw 30 --pitch 20
quorvantis-render model scene.obj model-perspective.png --width 400 --height 300 --yaw 30 --pitch 20 --perspective 60
quorvantis-render model step.obj model-step.png --width 300 --height 200 --yaw 40 --pitch 25 --roll 10 --far-depth 0.5 --margin 0.1
quorvantis-render sirds scene.obj sirds-model.png --seed 1 --width 400 --yaw 30 --pitch 20
quorvantis-render decode sirds-model.png decoded-model.png
quorvantis-render sirds step.obj turntable.gif --turntable 12 --pitch 20 --width 300 --height 200 --seed 1 --delay 150
quorvantis-render pair scene.obj pair-model.png --width 400 --height 300 --yaw 30 --pitch 20
quorvantis-render pair scene.obj pair-model-cross.png --width 400 --height 300 --yaw 30 --pitch 20 --cross
quorvantis-render pair sphere.ply anaglyph-model.png --width 400 --height 300 --yaw 20 --anaglyph
quorvantis-render pair depth.png pair-depth.png
quorvantis-render pair depth.png anaglyph-depth.png --image scene.png --anaglyph --dpi 80

# ---- Drawings and the program's own rule: depth, depthmap, stereo, stereo-map ----
quorvantis-render depth depth.png drawing.sav
quorvantis-render depth depth.png drawing-square.sav --square-pixels
quorvantis-render depthmap drawing.sav depthmap.png
quorvantis-render depthmap drawing.sav depthmap-aspect.png --aspect
quorvantis-render depthmap drawing-square.sav depthmap-square-aspect.png --aspect
quorvantis-render sirds drawing.sav sirds-drawing.png --seed 1
quorvantis-render stereo drawing.sav stereo.png --seed 1
quorvantis-render stereo drawing.sav stereo-crop.png --seed 1 --crop
quorvantis-render stereo drawing.sav stereo-crop-aspect.png --seed 1 --crop --aspect
quorvantis-render stereo-map text.png stereo-map.png --seed 1
quorvantis-render stereo-map text.png stereo-map-aspect.png --seed 1 --aspect
quorvantis-render stereo-map text-small.png stereo-map-scale.png --seed 1 --scale 2

# ---- The text command's own example, whose pictures are not kept ----
quorvantis-render text "HELLO" hello.png
quorvantis-render sirds hello.png hello-stereo.png --pattern tile.png

# ---- Prints: commands of the document whose large pictures are not kept ----
quorvantis-render stereo drawing.sav print.png --scale 4 --crop --seed 1
quorvantis-render stereo drawing.sav print-aspect.png --scale 4 --crop --seed 1 --aspect
quorvantis-render sirds depth.png print-sirds.png --width-in 8 --dpi 300 --seed 7
quorvantis-render decode print-sirds.png print-decoded.png --dpi 300
quorvantis-render sirds depth.png - --seed 1 | quorvantis-render decode - decoded-piped.png
cmp decoded.png decoded-piped.png
rm scene.obj step.obj sphere.ply drawing.sav drawing-square.sav print.png print-aspect.png \
    print-sirds.png print-decoded.png decoded-piped.png hello.png hello-stereo.png
