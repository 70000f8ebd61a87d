#!/bin/sh
# Runs one tcltest file on an X server of its own; fails when any case fails.
# usage: run_tcltest.sh TCLSH FILE     (run in the file's own work directory)
#
# One server per file: on a shared one the windows of files running at the
# same time cover each other, so a file would see exposes (redraws) it did
# not cause and read back another file's pixels.
#
# A file with the line "# ruvex-test: no display" runs with no X server at
# all and no DISPLAY, as a batch job on a machine without one would; so
# does any file with RUVEX_TEST_OFFSCREEN=1 (its GL cases then run in an
# offscreen context, the cases needing X skipped by their constraints).
tclsh=$1
file=$2
if [ "${RUVEX_TEST_OFFSCREEN:-}" = 1 ] || grep -q '^# ruvex-test: no display$' "$file"; then
    unset DISPLAY XAUTHORITY
    exec "$tclsh" "$(dirname "$0")/tcltest_driver.tcl" "$file"
fi
xvfb=$(dirname "$0")/xvfb.sh
dir=$(pwd)/xvfb
trap '"$xvfb" stop "$dir"' EXIT
trap 'exit 143' TERM INT
# The server itself runs without the sanitizer build's preloaded runtime.
env -u LD_PRELOAD "$xvfb" start "$dir" >/dev/null || exit 1
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
# The server takes no cookie; a caller's own (xvfb-run's, say) would only
# make the viewer demo think it runs headless and save a frame.
unset XAUTHORITY
"$tclsh" "$(dirname "$0")/tcltest_driver.tcl" "$file"
