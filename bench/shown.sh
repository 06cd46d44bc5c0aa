#!/bin/sh
# Starts a program and ends it once its window of the given title is visible, so that a timer of
# whole processes (/usr/bin/time -v, or one that pairs two commands) measures the start-up to
# that window and the peak memory up to it. Needs a running X display with a window manager.
# Usage: bench/shown.sh TITLE PROGRAM [ARG ...]
set -u
title=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    # A Velkaro already running for this user takes the start over: nothing to measure.
    kill -0 "$pid" 2>/dev/null || { echo "$1 ended without a window" >&2; exit 1; }
done
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
