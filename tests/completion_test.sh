#!/bin/bash
# The bash completion: a table of command lines (the word completed last) and the words
# it offers, in a directory of lists and other files.
# Usage: completion_test.sh COMPLETION_FILE
set -u
. "$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir BOARD
touch ACTIONS.LST pack.lst notes.txt
status=0
while IFS='|' read -r line expected; do
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tovik
    got=""
    ((${#COMPREPLY[@]})) && got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line': got '$got', expected '$expected'" >&2
        status=1
    fi
done <<'TABLE'
tovik |-- --help --version -h check 
tovik --v|--version 
tovik ch|check 
tovik -- |check 
tovik -- check |ACTIONS.LST BOARD pack.lst 
tovik -- -|
tovik --version |
tovik check |ACTIONS.LST BOARD pack.lst 
tovik check -|- -- --help 
tovik check -- -|
tovik check A|ACTIONS.LST 
tovik check n|notes.txt 
tovik check ACTIONS.LST p|pack.lst 
TABLE
exit "$status"
