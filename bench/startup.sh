#!/bin/sh
# Start-up time to the main window being visible, and peak resident memory at that moment, for
# Velkaro and for the floor program (one window, five buttons), side by side in one run under
# Xvfb with openbox. Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (default: build 15)
# Needs: Xvfb, openbox. No other Velkaro may run for this user meanwhile (a second
# start hands over to it and ends).
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
velkaro="$build/bin/velkaro"
floor="$build/bench/startup_floor"
timer="$build/bench/shown_time"
[ -x "$velkaro" ] && [ -x "$floor" ] && [ -x "$timer" ] ||
    { echo "build velkaro, startup_floor and shown_time first" >&2; exit 1; }

tmp=$(mktemp -d)
# Xvfb picks a free display itself and names it, so that no other session's display is used.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
until [ -s "$tmp/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
unset QT_QPA_PLATFORM
# As in a desktop session, which always has one: a private runtime folder for both programs.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT INT TERM
sleep 1

# One start: prints "<milliseconds to visible> <peak RSS in KiB> <CPU milliseconds to visible>". A Velkaro already running for
# this user would take the start over: shown_time then says the program ended without a window.
measure() {
    "$timer" "$2" "$1" || exit 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

i=0
while [ "$i" -lt "$runs" ]; do
    # Alternate the two so that a slow moment of the machine hits both alike.
    measure "$floor" "Startup floor" >>"$tmp/floor"
    measure "$velkaro" "Velkaro - Hauptmenü" >>"$tmp/velkaro"
    i=$((i + 1))
done

column() { cut -d' ' -f"$2" "$tmp/$1" | median; }
# Start by start: each Velkaro start against the floor start just before it, so that a slow
# stretch of the machine weighs on both sides of a pair.
pairs() { paste -d' ' "$tmp/floor" "$tmp/velkaro" | awk -v c="$1" '{ print $(c + 3) / $c }' | median; }
printf '%-19s %10s %15s %10s\n' program "time (ms)" "peak RSS (KiB)" "CPU (ms)"
for side in floor velkaro; do
    printf '%-19s %10s %15s %10s\n' "$side" "$(column $side 1)" "$(column $side 2)" \
        "$(column $side 3)"
done
awk -v vt="$(column velkaro 1)" -v ft="$(column floor 1)" -v vm="$(column velkaro 2)" \
    -v fm="$(column floor 2)" -v vc="$(column velkaro 3)" -v fc="$(column floor 3)" \
    'BEGIN { printf "ratio of the medians %9.2f %15.2f %10.2f\n", vt / ft, vm / fm, vc / fc }'
printf 'ratio pair by pair   %9.2f %15.2f %10.2f\n' "$(pairs 1)" "$(pairs 2)" "$(pairs 3)"
echo "medians of $runs runs each; goal: time at most 1.05, peak RSS at most 1.10"
