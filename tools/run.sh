#!/bin/sh
# Starts Velkaro from its build folder; with the simulated adapter beside it on COM2 when it is
# built, unless COM2 there already names a real device. The adapter keeps its phone book and
# configuration in sim-namen.txt and sim-konfig.txt there (the built-in sample on the first run).
set -eu
bin=$(cd "$1" && pwd)
sim=""
if [ -x "$bin/velkaro-sim" ] && ! { [ -L "$bin/COM2" ] && [ -c "$(readlink -f "$bin/COM2")" ] && ! readlink "$bin/COM2" | grep -q '^/dev/pts/'; }; then
    out=$(mktemp)
    "$bin/velkaro-sim" --dir "$bin" --port 2 \
        --names "$bin/sim-namen.txt" --config "$bin/sim-konfig.txt" >"$out" &
    sim=$!
    trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -f "$out"' EXIT
    trap 'exit 130' INT TERM
    # Velkaro opens COM2 only when a window is shown, but the link should be there before.
    i=0
    while [ $i -lt 50 ] && ! grep -q '^ready ' "$out" && kill -0 "$sim" 2>/dev/null; do
        sleep 0.1
        i=$((i + 1))
    done
fi
"$bin/velkaro"
