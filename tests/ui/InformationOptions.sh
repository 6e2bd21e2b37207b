#!/bin/sh
# zeltrovan's --help and --version, and their short forms, print on standard output and end
# with status 0 where no display can be reached; after "--" the same word is a file name, which
# needs the window (and so fails here).
# Usage: InformationOptions.sh ZELTROVAN VERSION
set -u
program=$1
version=$2
failures=0
check() { # ARGUMENTS EXPECTED_STATUS EXPECTED_FIRST_LINE
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $1 2>/dev/null)
    status=$?
    first=$(printf '%s\n' "$out" | head -n 1)
    if [ "$status" -ne "$2" ] || [ "$first" != "$3" ]; then
        echo "zeltrovan $1: status $status, first line '$first'; expected $2, '$3'"
        failures=$((failures + 1))
    fi
}
check "--help" 0 "Usage: zeltrovan [FILE]"
check "-h" 0 "Usage: zeltrovan [FILE]"
check "--version" 0 "zeltrovan (ZELTROVAN) $version"
check "-V" 0 "zeltrovan (ZELTROVAN) $version"
check "data.txt --version" 0 "zeltrovan (ZELTROVAN) $version"
check "-- --help" 1 ""
# A help that cannot be written is a failure, not a silent success.
if [ -w /dev/full ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >/dev/full 2>/dev/null
    status=$?
    [ "$status" -eq 1 ] || { echo "zeltrovan --help > /dev/full: status $status, expected 1"; failures=$((failures + 1)); }
fi
# The help names the virtual display as an installed program is started.
env -u DISPLAY "$program" --help | grep -qx 'Without a display, start it under a virtual one: xvfb-run -a zeltrovan' ||
    { echo "the help does not name xvfb-run -a zeltrovan"; failures=$((failures + 1)); }
exit "$failures"
