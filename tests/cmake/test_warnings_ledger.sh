#!/bin/sh
# A compile that warns leaves <object>.warnings; compiling it clean again removes the file; a
# failed compile keeps its exit code.
set -u
ledger=$1
cc=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf 'int f(void) { int unused; return 0; }\n' >"$dir/warns.c"
"$ledger" "$cc" -Wall -c "$dir/warns.c" -o "$dir/warns.o" 2>"$dir/err" || fail "a warning failed the compile"
grep -q 'unused' "$dir/warns.o.warnings" || fail "the warning was not kept"
grep -q 'unused' "$dir/err" || fail "the warning did not reach the terminal"

printf 'int f(void) { return 0; }\n' >"$dir/warns.c"
"$ledger" "$cc" -Wall -c "$dir/warns.c" -o "$dir/warns.o" || fail "a clean compile failed"
[ ! -e "$dir/warns.o.warnings" ] || fail "a clean compile kept the old warnings"

printf 'int f(void) { return }\n' >"$dir/broken.c"
if "$ledger" "$cc" -c "$dir/broken.c" -o "$dir/broken.o" 2>/dev/null; then
    fail "a failed compile passed"
fi
[ -z "$(find "$dir" -name '*.new')" ] || fail "a temporary file stayed behind"
echo "PASS"
