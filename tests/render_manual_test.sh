#!/usr/bin/env bash
# The companion's options as its --help lists them (made from its table of options) are the ones
# its manual page and its document list: the same names in the lists of options, and for each
# command the same options in its synopsis, its entry of the manual page's COMMANDS and the
# document's table of options.
# Usage: render_manual_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "${1:?usage: render_manual_test.sh BUILD_DIR SOURCE_DIR}")
src=$(realpath "${2:?usage: render_manual_test.sh BUILD_DIR SOURCE_DIR}")
man=$src/packaging/man/quorvantis-render.1
doc=$src/docs/quorvantis-render.md
help=$("$build/quorvantis-render" --help)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Lines "COMMAND OPTION", sorted, one for each option a command takes, and "- OPTION" for every
# option of a list of options.
from_help() {
    # The synopses: a command's line and the lines that go on with its options; the names of
    # options in its descriptions are not counted.
    sed -n '/^Commands:$/,/^Options:$/p' <<<"$help" | awk '
        /^  [a-z]/ { command = $1 }
        /^  [a-z]/ || /^        \[/ {
            line = $0
            while (match(line, /--[a-z][a-z-]*/)) {
                print command, substr(line, RSTART, RLENGTH)
                line = substr(line, RSTART + RLENGTH)
            }
        }'
    # The list of options: the names at the start of each entry, before its help.
    sed -n '/^Options:$/,/^$/p' <<<"$help" | awk '
        /^  --/ {
            for (i = 1; i <= NF; i++) {
                word = $i; sub(/,$/, "", word)
                if (word ~ /^--/) print "-", word
                else if (word !~ /^[A-Z][A-Za-z.]*$/) break
            }
        }'
}

from_man() {
    sed 's/\\-/-/g' "$man" | awk '
        /^\.SH/ { section = $2 }
        /^\.TP/ { entry = 1; next }
        section == "COMMANDS" && entry && /^\.BI? / { command = $2 }
        section == "COMMANDS" && /^\.BR? --/ { sub(/^\.BR? /, ""); sub(/[ ,.]+$/, ""); print command, $1 }
        section == "OPTIONS" && entry && /^\.B[IR]? / {
            line = $0
            while (match(line, /--[a-z][a-z-]*/)) {
                print "-", substr(line, RSTART, RLENGTH)
                line = substr(line, RSTART + RLENGTH)
            }
        }
        { entry = 0 }'
}

from_doc() {
    sed -n '/^## Options$/,/^## /p' "$doc" | awk -F'|' '
        /^\| `--/ {
            names = $2; uses = $(NF - 1)
            while (match(names, /`--[a-z][a-z-]*/)) {
                name = substr(names, RSTART + 1, RLENGTH - 1)
                names = substr(names, RSTART + RLENGTH)
                print "-", name
                # The commands that take it: the last bracket of its meaning.
                n = split(uses, parts, "(")
                commands = parts[n]
                if (commands !~ /^`[a-z-]+`/) continue
                while (match(commands, /`[a-z-]+`/)) {
                    print substr(commands, RSTART + 1, RLENGTH - 2), name
                    commands = substr(commands, RSTART + RLENGTH)
                }
            }
        }'
}

help_list=$(from_help | sort -u)
[ "$(grep -c '^- ' <<<"$help_list")" -ge 20 ] || fail "--help lists too few options to compare:
$help_list"
[ "$(grep -vc '^- ' <<<"$help_list")" -ge 20 ] || fail "--help's synopses name too few options"
for source in man doc; do
    list=$("from_$source" | sort -u)
    if [ "$list" != "$help_list" ]; then
        fail "the options of --help (<) and of the $source (>) differ:
$(diff <(echo "$help_list") <(echo "$list") | grep '^[<>]')"
    fi
done
[ "$failed" = 0 ] && echo "PASS: --help, the manual page and the document list the same options"
exit "$failed"
