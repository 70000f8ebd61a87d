#!/bin/sh
# Starts or stops an X server for one script test file to draw on.
# usage: xvfb.sh start|stop DIR    (DIR/display holds the display number)
set -e
dir=$2
case "$1" in
start)
    mkdir -p "$dir"
    if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
    fi
    rm -f "$dir/display" "$dir/pid"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/log" 2>&1 &
    echo $! >"$dir/pid"
    # Up to 30 s: a loaded machine can be slow to start it, and every
    # script test depends on it.
    i=0
    while [ ! -s "$dir/display" ]; do
        i=$((i + 1))
        [ $i -gt 300 ] && { echo "Xvfb did not start"; cat "$dir/log"; exit 1; }
        sleep 0.1
    done
    echo "Xvfb on :$(cat "$dir/display")"
    ;;
stop)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid" "$dir/display"
    ;;
esac
