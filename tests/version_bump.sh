#!/bin/sh
# The version is written once: a copy of the source with another project version, built,
# shows the new version wherever the program's version stands and the old one nowhere but
# in the configuration record's signature, which marks the record's format.
# Usage: version_bump.sh SOURCE_DIR SCRATCH_DIR
set -eu
source="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/src"
cd "$source"
old="$(sed -n 's/^project(tovik VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)"
new=9.87
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$scratch/src"
cd "$scratch"
sed -i "s/^project(tovik VERSION $old /project(tovik VERSION $new /" src/CMakeLists.txt
cmake -S src -B build -DCMAKE_BUILD_TYPE=Release -DTOVIK_BUILD_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build -j2 --target tovik >/dev/null

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
[ "$(build/tovik --version)" = "TOVIK $new" ] || fail "--version: $(build/tovik --version)"
! build/tovik --help | grep -qF "$old" || fail "--help names $old"
grep -qF "\"TOVIK $new\"" build/tovik.1 || fail "the manual page's title is not $new"
! grep -qF "$old" build/tovik.1 || fail "the manual page names $old"
# Written anywhere else in the source, the old version would still show somewhere: it
# stays only in the record's signature (and its test, and the fuzzers' sample record), in
# the Debian changelog, whose entries keep their versions, and in measurements of the past.
left="$(cd src && grep -rlF "$old" . | sort | tr '\n' ' ')"
[ "$left" = "./BENCHMARKS.md ./debian/changelog ./fuzz/corpus/program_file/mz-record ./state/config_record.cpp ./tests/shell/config_record_test.cpp " ] ||
    fail "$old is still written in: $left"

# The screens of a first start: the banner and the welcome.
mkdir board
cp -R src/demo/RENEGADE board/
cp build/tovik board/tovik
sock="tovik-version-$$"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$scratch/board' && env -i TERM=tmux-256color HOME='$scratch' TOVIK_DRIVES='C=$scratch/board' ./tovik; sleep 30"
i=0
until tmux -L "$sock" capture-pane -p | grep -qF "Welcome to TOVIK"; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || break
    sleep 0.1
done
screen="$(tmux -L "$sock" capture-pane -p)"
tmux -L "$sock" kill-server 2>/dev/null || true
echo "$screen" | grep -qF "TOVIK version $new Exp. - Teleconference Action Editor" ||
    fail "the banner: $screen"
echo "$screen" | grep -qF "No configuration information exists yet.  Welcome to TOVIK $new Exp!" ||
    fail "the welcome: $screen"
! echo "$screen" | grep -qF "$old" || fail "the screen shows $old"
[ "$status" = 0 ] && rm -rf "$scratch"
exit "$status"
