#!/bin/sh
# Lists the tests of each executable given twice. ctest knows a test by its listed name,
# parameter included, so the two listings must agree, and a parameter printed as raw
# bytes (which hold heap addresses) needs a PrintTo.
set -u
status=0
for exe in "$@"; do
    if ! first=$("$exe" --gtest_list_tests); then
        echo "$exe: cannot list its tests"
        status=1
        continue
    fi
    second=$("$exe" --gtest_list_tests)
    if [ "$first" != "$second" ]; then
        echo "$exe: the names differ between two listings"
        status=1
    fi
    if printf '%s\n' "$first" | grep -- '-byte object <'; then
        echo "$exe: the parameters above print as raw bytes; give their case a PrintTo"
        status=1
    fi
done
exit $status
