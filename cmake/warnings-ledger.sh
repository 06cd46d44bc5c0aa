#!/bin/sh
# Compiler launcher: runs one compile and keeps its warnings in <object>.warnings beside the
# object. `make test` fails while any such file exists, so warnings stop the tests even when
# `make run` built the object earlier, and both share one build with the same flags.
obj=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && obj=$arg
    prev=$arg
done
[ -n "$obj" ] || exec "$@"
ledger="$obj.warnings"
"$@" 2>"$ledger.new"
rc=$?
cat "$ledger.new" >&2
if grep -q 'warning:' "$ledger.new"; then
    mv -f "$ledger.new" "$ledger"
else
    rm -f "$ledger.new" "$ledger"
fi
exit $rc
