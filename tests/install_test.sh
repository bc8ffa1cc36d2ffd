#!/usr/bin/env bash
# The installed program: `cmake --install` into a staging folder, then the installed replay tool
# run from folders with and without their own icon and help files (the current folder first, the
# installed copy only for a file that is not there), the manuals rendered by man without a warning,
# the menu entry and the metadata validated, and the menu's launcher starting the program in the
# user's drawing folder under odd names.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
build=$(realpath "${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}")
trap cleanup EXIT
make_work
work=$(realpath "$work")
need_tools man desktop-file-validate appstreamcli identify Xvfb cmp
export ASAN_OPTIONS=detect_leaks=0

stage=$work/stage
DESTDIR=$stage cmake --install "$build" >"$work/install.log" || fail "cmake --install failed"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$stage$prefix
for f in bin/quorvantis bin/quorvantis-replay bin/quorvantis-render \
    share/quorvantis/quorvant.dat share/quorvantis/quorvant.hlp \
    share/applications/quorvantis.desktop share/doc/quorvantis/copyright; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
for size in 48 256; do
    icon=$root/share/icons/hicolor/${size}x$size/apps/quorvantis.png
    [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "no $size x $size icon"
done
grep -q "SDL2_gfxPrimitives_font.h" "$root/share/doc/quorvantis/copyright" &&
    grep -q "Hershey" "$root/share/doc/quorvantis/copyright" ||
    fail "the licence notes lack the fonts' notices"
# The licence notes in Debian's machine-readable form: every licence a Files paragraph names has a
# paragraph of its own with its text, and the project's own (MIT, "Expat" to Debian) is word for
# word the LICENSE of the source, which the metadata names too.
copyright=$root/share/doc/quorvantis/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the licence notes are not in the machine-readable form"
licence_text() {  # the text of the licence paragraph NAME, as plain lines
    awk -v name="$1" '
        /^$/ { inside = 0 }
        inside && /^ / { line = substr($0, 2); print (line == "." ? "" : line) }
        previous == "" && $0 == "License: " name { inside = 1 }
        { previous = $0 }' "$copyright"
}
named=$(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License: / { print $2 }' \
    "$copyright" | sort -u)
[ "$named" = "$(printf 'Expat\nZlib\nhershey-license')" ] || fail "the Files paragraphs name $named"
for name in $named; do
    [ -n "$(licence_text "$name")" ] || fail "no text of the licence $name in the licence notes"
done
source_dir=$(realpath "${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}")
grep -qx "Copyright (c) 2026 The Quorvantis developers" "$source_dir/LICENSE" ||
    fail "LICENSE does not name The Quorvantis developers"
licence_text Expat | cmp -s - <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") ||
    fail "the licence notes' Expat text is not the text of LICENSE"
grep -q "^Copyright: 2026 The Quorvantis developers$" "$copyright" ||
    fail "the licence notes do not name the project's copyright holder"

# ---- The installed replay tool beside a run of the build's own, both with the same script: the
# work screen, a Save of the drawing under the name offered, and the help file's first page.
cat >"$work/script" <<'EOF'
screen work.png
click 244 287
click 308 222
click 496 287
page 1 help.png
EOF
# Runs REPLAY with the script in a fresh folder NAME, after FILES are copied in; sets code.
run_in() {
    local name=$1 replay=$2
    shift 2
    mkdir "$work/$name"
    [ $# -eq 0 ] || cp "$@" "$work/$name/"
    set +e
    (cd "$work/$name" && "$replay" --seed 1 ../script >out 2>err)
    code=$?
    set -e
}
installed=$root/bin/quorvantis-replay
printf 'An edited help file\r\nof this folder.\r\n' >"$work/quorvant.hlp"
printf '' >"$work/quorvant.dat"

# The build's replay in a folder with copies of the data files is the reference.
run_in reference "$build/quorvantis-replay" "$build/quorvant.dat" "$build/quorvant.hlp"
[ "$code" -eq 0 ] || fail "the reference run ended with $code: $(cat "$work/reference/err")"
run_in own-help-reference "$build/quorvantis-replay" "$build/quorvant.dat" "$work/quorvant.hlp"

# From an empty folder everything comes from the installation, and the drawing lands there.
run_in empty "$installed"
[ "$code" -eq 0 ] || fail "the installed replay ended with $code: $(cat "$work/empty/err")"
grep -q "replay: script ended" "$work/empty/err" || fail "the installed replay did not run on"
for f in work.png help.png quorvant.sav; do
    cmp -s "$work/empty/$f" "$work/reference/$f" || fail "$f from an empty folder differs"
done
[ "$(ls "$work/empty")" = "$(printf 'err\nhelp.png\nout\nquorvant.sav\nwork.png')" ] ||
    fail "the empty folder holds $(ls "$work/empty" | tr '\n' ' ')"

# A folder's own help file is the one shown, as before, under a name in any case too.
run_in own-help "$installed" "$work/quorvant.hlp"
cmp -s "$work/own-help/help.png" "$work/own-help-reference/help.png" ||
    fail "the folder's own help file is not the one shown"
cmp -s "$work/own-help/help.png" "$work/reference/help.png" &&
    fail "the installed help file was shown in place of the folder's own"
mv "$work/own-help/quorvant.hlp" "$work/QUORVANT.HLP"
rm -r "$work/own-help"
run_in own-help "$installed" "$work/QUORVANT.HLP"
cmp -s "$work/own-help/help.png" "$work/own-help-reference/help.png" ||
    fail "the folder's own QUORVANT.HLP is not the one shown"

# A folder's own icon file is the one read even when it is damaged: the program's own message.
run_in own-icons "$installed" "$work/quorvant.dat"
[ "$code" -eq 1 ] && grep -q "QUORVANT.DAT is damaged" "$work/own-icons/err" ||
    fail "a damaged icon file of the folder was not the one read (exit $code)"

# Without the installed icon file, an empty folder gets the message it always had.
mv "$root/share/quorvantis/quorvant.dat" "$work/kept.dat"
run_in no-icons "$installed"
mv "$work/kept.dat" "$root/share/quorvantis/quorvant.dat"
[ "$code" -eq 1 ] && grep -q "QUORVANT.DAT must be present in the current" "$work/no-icons/err" ||
    fail "without any icon file the program did not say so (exit $code)"

# ---- The manuals, the menu entry and the metadata.
for page in quorvantis quorvantis-replay quorvantis-render; do
    file=$root/share/man/man1/$page.1.gz
    [ -f "$file" ] || fail "no manual $page(1)"
    warnings=$(MANWIDTH=80 man -l --warnings "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page(1): $warnings"
    # The page is read whole before it is searched: grep -q on a pipe would stop man mid-page, and
    # under pipefail the broken pipe would look like a page that renders no NAME.
    rendered=$(MANWIDTH=80 man -l "$file" 2>/dev/null) || fail "man cannot render $page(1)"
    grep -q "^NAME" <<<"$rendered" || fail "$page(1) renders no NAME"
done
desktop=$root/share/applications/quorvantis.desktop
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
launcher=$(sed -n 's/^TryExec=//p' "$desktop")
[ -x "$stage$launcher" ] || fail "the menu entry starts $launcher, which is not installed"
metainfo=("$root"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metadata installed"
grep -q "<project_license>MIT</project_license>" "${metainfo[0]}" ||
    fail "the metadata names no project licence"
appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream.log" ||
    fail "the metadata does not validate: $(cat "$work/appstream.log")"
for shot in work-screen stereogram; do
    grep -q "screenshots/$shot.png</image>" "${metainfo[0]}" &&
        [ "$(identify -format '%w %h' "$root/share/quorvantis/screenshots/$shot.png")" = "1280 960" ] ||
        fail "the screenshot $shot is not both named and installed"
done

# ---- The menu's launcher: the program starts in the drawing folder, made on the first start.
start_xvfb
odd=$'odd -name \'quote\' "double" $HOME `x` \\ back\nline'
# Starts the launcher with HOME and the extra environment given; the program must come to run in
# the expected folder. Ends the program again.
launch_in() {
    local expected=$1
    shift
    env "$@" "$stage$launcher" >"$work/program.out" 2>"$work/program.err" &
    program_pid=$!
    local cwd=
    for _ in $(seq 150); do
        cwd=$(readlink "/proc/$program_pid/cwd" 2>/dev/null || true)
        exe=$(readlink "/proc/$program_pid/exe" 2>/dev/null || true)
        [ "$exe" = "$root/bin/quorvantis" ] && [ "$cwd" = "$expected" ] && break
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    [ "$exe" = "$root/bin/quorvantis" ] && [ "$cwd" = "$expected" ] ||
        fail "the launcher ran ${exe:-nothing} in ${cwd:-no folder}, not the program in $expected"
}
home=$work/$odd
mkdir -p "$home/.config" "$home/$odd docs"
# No documents folder: Quorvantis in the home folder.
launch_in "$home/Quorvantis" HOME="$home" XDG_CONFIG_HOME="$home/.config"
# The settings file names one, with its escapes; one that is not there is passed over.
escaped=$(printf '%s' "$odd docs" | sed 's/[\\"$`]/\\&/g')
printf 'XDG_DOCUMENTS_DIR="$HOME/%s"\n' "${escaped//$'\n'/}" >"$home/.config/user-dirs.dirs"
mkdir -p "$home/${odd//$'\n'/} docs"
launch_in "$home/${odd//$'\n'/} docs/Quorvantis" HOME="$home" XDG_CONFIG_HOME="$home/.config"
printf 'XDG_DOCUMENTS_DIR="/nowhere/at all"\n' >"$home/.config/user-dirs.dirs"
launch_in "$home/Quorvantis" HOME="$home" XDG_CONFIG_HOME="$home/.config"
# The environment's own setting comes first, any name at all, when it is a whole path.
launch_in "$home/$odd docs/Quorvantis" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DOCUMENTS_DIR="$home/$odd docs"
(cd "$home" && launch_in "$home/Quorvantis" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DOCUMENTS_DIR="$odd docs")
echo "PASS"
