#!/bin/sh
# Runs a test program on the xcb platform under a fresh virtual X server, bare or with the
# openbox window manager.  Usage: RunUnderX.sh plain|openbox PROGRAM [ARGS...]
# Exits 77 (skipped) only when no X server can be started here.
mode=$1
shift
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: no X server can be started: xvfb-run is not installed (scripts/install-deps.sh)"
    exit 77
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
    echo "SKIPPED: no X server can be started: xvfb-run -a true failed"
    exit 77
fi
for tool in xdotool xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (scripts/install-deps.sh)"; exit 1; }
done
if [ "$mode" = openbox ]; then
    command -v openbox >/dev/null 2>&1 || { echo "missing openbox (scripts/install-deps.sh)"; exit 1; }
fi
export QT_QPA_PLATFORM=xcb
# Under the sanitizers: the X keyboard library hands strndup buffers that are not
# NUL-terminated, which strndup allows and the strict string checks do not; and libdbus keeps
# one buffer for the process's lifetime. Neither is ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/LeakSuppressions.txt"
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    mode=$1
    shift
    if [ "$mode" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wm=$!
        # Until the window manager has taken the screen: up to a minute on a loaded machine.
        tries=0
        until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
            tries=$((tries + 1))
            [ $tries -gt 600 ] && { echo "openbox did not start"; kill $wm; exit 1; }
            sleep 0.1
        done
    fi
    "$@"
    status=$?
    [ -n "${wm:-}" ] && kill $wm
    exit $status
' sh "$mode" "$@"
