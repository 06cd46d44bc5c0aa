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
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT INT TERM
sleep 1

# One start: prints "<milliseconds to visible> <peak RSS in KiB>". A Velkaro already running for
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

ft=$(cut -d' ' -f1 "$tmp/floor" | median); fm=$(cut -d' ' -f2 "$tmp/floor" | median)
vt=$(cut -d' ' -f1 "$tmp/velkaro" | median); vm=$(cut -d' ' -f2 "$tmp/velkaro" | median)
printf '%-10s %12s %14s\n' program "time (ms)" "peak RSS (KiB)"
printf '%-10s %12s %14s\n' floor "$ft" "$fm"
printf '%-10s %12s %14s\n' velkaro "$vt" "$vm"
awk -v vt="$vt" -v ft="$ft" -v vm="$vm" -v fm="$fm" \
    'BEGIN { printf "ratio      %12.2f %14.2f   (goal: at most 1.05 and 1.10)\n", vt / ft, vm / fm }'
echo "medians of $runs runs each"
