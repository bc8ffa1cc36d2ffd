#!/usr/bin/env bash
# The layers of src/: each folder includes only the folders listed for it below, and every listed
# include goes down the order of the folders (the machines' back ends are folders of their own);
# no two units include each other, directly or in a circle (a folder's foo.h and foo.cpp are one
# unit); the README's layout names the same folders in the same order with the same includes; and
# the companion links none of the interactive program's procedures.
# Usage: layers_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: layers_test.sh BUILD_DIR SOURCE_DIR}")
root=$(realpath "${2:?usage: layers_test.sh BUILD_DIR SOURCE_DIR}")
src=$root/src
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The folders from the bottom up: each may include only folders before it.
order=(base disk platform platform/sdl platform/replay platform/web platform/pages gfx mouse state widgets tools
    stereo files sirds render render/print shell app)
# The folders each folder may include. The engine (sirds) includes nothing of the program; no
# folder but app/ includes a machine.
allowed='
base:
disk:
platform: base disk
platform/sdl: platform
platform/replay: disk platform
platform/web: disk platform
platform/pages: platform
gfx: base platform
mouse: platform
state: gfx mouse
widgets: disk gfx mouse platform state
tools: base gfx mouse platform state widgets
stereo: base gfx mouse platform state widgets
files: base disk gfx mouse state widgets
sirds: base
render: base disk files gfx platform sirds state stereo
render/print: base disk platform render widgets
shell: files gfx platform state stereo tools widgets
app: disk platform platform/replay render render/print shell
'

position() {
    local i
    for i in "${!order[@]}"; do
        [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

# The folder node of a path under src/: a machine's folder, the print of the drawing (which the
# machines are handed from app/, above the companion it is made by), or the top folder.
node() {
    case $1 in
    platform/*/*) local rest=${1#platform/}; echo "platform/${rest%%/*}" ;;
    render/print/*) echo render/print ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
    esac
}

# The list itself: one line for each folder of the order, each include going down the order.
declare -A may
while read -r line; do
    [ -n "$line" ] || continue
    from=${line%%:*}
    [ "$(position "$from")" -ge 0 ] || fail "the allowed list names $from, which is not in the order"
    may[$from]=" ${line#*:} "
    for to in ${line#*:}; do
        [ "$(position "$to")" -ge 0 ] || fail "the allowed list names $to, which is not in the order"
        [ "$(position "$to")" -lt "$(position "$from")" ] ||
            fail "the allowed list has $from including $to, which is not below it in the order"
    done
done <<<"$allowed"
for folder in "${order[@]}"; do
    [ -n "${may[$folder]+set}" ] || fail "the allowed list has no line for $folder"
done
while read -r dir; do
    folder=$(node "$dir/x")
    [ "$(position "$folder")" -ge 0 ] || fail "src/$dir holds sources but $folder is not in the order"
done < <(cd "$src" && find . -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' |
    sed 's|^\./||' | sort -u)

# Every quoted include of src/: FILE INCLUDED, paths relative to src/.
includes=$(cd "$src" && grep -rHoE '^#include "[^"]+"' --include='*.cpp' --include='*.h' . |
    sed -E 's|^\./([^:]+):#include "([^"]+)"$|\1 \2|' | sort -u)

# Folder edges, each checked against the list.
declare -A seen
while read -r file included; do
    [[ $included == */* ]] || continue
    from=$(node "$file")
    to=$(node "$included")
    [ "$from" != "$to" ] || continue
    if [[ ${may[$from]-} != *" $to "* ]]; then
        fail "src/$file includes $included: $from may not include $to"
    fi
    seen["$from $to"]=1
done <<<"$includes"

# Units: a file's path without its extension. UNIT UNIT for each include between two units.
unit_edges=$(while read -r file included; do
    target=${included%.*}
    [ -e "$src/$target.h" ] || [ -e "$src/$target.cpp" ] || continue
    if [ "${file%.*}" != "$target" ]; then echo "${file%.*} $target"; fi
done <<<"$includes" | sort -u)
# The units on a circle, one circle (strongly connected set) a line, names sorted.
circles=$(awk '
    function number(name) {
        if (!(name in id)) { id[name] = ++n; names[n] = name }
        return id[name]
    }
    { a = number($1); b = number($2); out[a, ++degree[a]] = b }
    END {
        for (s = 1; s <= n; s++) {
            head = 1; tail = 0
            for (k = 1; k <= degree[s]; k++) { v = out[s, k]; if (!((s, v) in reach)) { reach[s, v] = 1; queue[++tail] = v } }
            while (head <= tail) {
                u = queue[head++]
                for (k = 1; k <= degree[u]; k++) { v = out[u, k]; if (!((s, v) in reach)) { reach[s, v] = 1; queue[++tail] = v } }
            }
        }
        for (s = 1; s <= n; s++) {
            if (!((s, s) in reach) || (s in placed)) continue
            ++circle
            for (t = 1; t <= n; t++)
                if ((s, t) in reach && (t, s) in reach) { placed[t] = 1; print circle, names[t] }
        }
    }' <<<"$unit_edges" | sort -k1,1n -k2,2 | awk '
    $1 != last { if (NR > 1) print line; line = $2; last = $1; next }
    { line = line " " $2 }
    END { if (NR > 0) print line }')
while read -r circle; do
    [ -n "$circle" ] || continue
    fail "these units include each other in a circle: $circle"
    for unit in $circle; do
        while read -r a b; do
            if [ "$a" = "$unit" ] && [[ " $circle " == *" $b "* ]]; then
                echo "    $a includes $b"
            fi
        done <<<"$unit_edges"
    done
done <<<"$circles"

# The README's layout: the folders of src/ in the same order, and the same list of includes.
layout=$(awk '/^## Layout/ { on = 1; next } on && /^## / { exit } on' "$root/README.md")
readme_order=$(awk '/^```/ { block++; next } block == 1 && /^src\// { print $1 }' <<<"$layout" |
    sed -E 's|^src/||; s|/$||')
[ "$readme_order" = "$(printf '%s\n' "${order[@]}")" ] ||
    fail "the README's layout lists the folders of src/ as $(echo $readme_order), not as $(echo "${order[@]}")"
normalise() { sed -E 's/[[:space:]]+/ /g; s/ $//; /^$/d'; }
readme_allowed=$(awk '/^```/ { block++; next } block == 3' <<<"$layout" | normalise)
[ "$readme_allowed" = "$(normalise <<<"$allowed")" ] ||
    fail "the README's list of what each folder may include differs from this test's:
$(diff <(normalise <<<"$allowed") <(echo "$readme_allowed") || true)"

companion=$build/quorvantis-render
program=$build/quorvantis
for binary in "$companion" "$program"; do
    [ -x "$binary" ] || { echo "FAIL: build $binary first"; exit 1; }
done
# The interactive program's procedures, as nm -C shows those a binary defines.
names=(MainLoop RunProgram RunCommand RunTool RunFileDialog EditLine ShowHelp LoadIcons SaveDrawing
    LoadDrawing RunResultView ShowStatus WaitClick)
pattern=" T ($(IFS='|'; echo "${names[*]}"))\("
# The names a binary defines, one a line; an nm that fails fails the test.
defined() {
    local symbols
    if ! symbols=$(nm -C "$1"); then
        echo "FAIL: nm cannot read $1" >&2
        exit 1
    fi
    local hits status=0
    hits=$(grep -oE "$pattern" <<<"$symbols") || status=$?
    [ "$status" -le 1 ] || { echo "FAIL: grep failed on the names of $1" >&2; exit 1; }
    [ -z "$hits" ] || sed -E 's/^ T (.*)\($/\1/' <<<"$hits" | sort -u
}
# The same look-up finds every one of them in the program itself, so a stripped binary or a
# renamed procedure cannot make the companion look clean.
found=$(defined "$program")
missing=$(comm -23 <(printf '%s\n' "${names[@]}" | sort -u) <(echo "$found"))
if [ -n "$missing" ]; then
    echo "FAIL: nm does not show these procedures in $program, so the companion's check proves nothing:"
    echo "$missing"
    exit 1
fi
interactive=$(defined "$companion")
if [ -n "$interactive" ]; then
    echo "FAIL: the companion links procedures of the interactive program:"
    echo "$interactive"
    exit 1
fi
[ "$failed" = 0 ] || exit 1
echo "PASS: folders from the bottom up: ${order[*]}; ${#seen[@]} folder includes, all listed;" \
    "$(wc -l <<<"$unit_edges") unit includes, no circle"
