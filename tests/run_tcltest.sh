#!/bin/sh
# Runs one tcltest file on the tests' X server; fails when any case fails.
# usage: run_tcltest.sh TCLSH FILE
tclsh=$1
file=$2
if [ -n "$RUVEX_XVFB_DIR" ] && [ -s "$RUVEX_XVFB_DIR/display" ]; then
    DISPLAY=":$(cat "$RUVEX_XVFB_DIR/display")"
    export DISPLAY
    # That server takes no cookie; a caller's own (xvfb-run's, say) would
    # only make the viewer demo think it runs headless and save a frame.
    unset XAUTHORITY
fi
exec "$tclsh" "$(dirname "$0")/tcltest_driver.tcl" "$file"
