#!/bin/sh
# Starts Velkaro from its build folder; with the simulated adapter beside it on COM2 when it is
# built, unless COM2 there already names a real device.
set -eu
bin=$(cd "$1" && pwd)
sim=""
if [ -x "$bin/velkaro-sim" ] && ! { [ -L "$bin/COM2" ] && [ -c "$(readlink -f "$bin/COM2")" ] && ! readlink "$bin/COM2" | grep -q '^/dev/pts/'; }; then
    "$bin/velkaro-sim" --dir "$bin" --port 2 &
    sim=$!
    trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT INT TERM
    sleep 0.3
fi
"$bin/velkaro"
