#!/bin/bash
# kvz27-scriptsign: a file whose lines the signature test reads is signed and
# replaced; one with a line the test cannot read past (512 characters or more)
# is refused with a message naming the line, exits non-zero and is left as it was.
# usage: scriptsign.sh SIGN_TOOL WORK_FOLDER
set -u
tool=$1 work=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || exit 1
long=$(printf ';%0511d' 0)  # 512 characters
fits=$(printf ';%0510d' 0)  # 511 characters

printf ' BEGIN\n%s\n END\n' "$fits" >"$work/fits.mgs"
"$tool" "$work/fits.mgs" 2>"$work/fits.err" || fail "a file of 511-character lines is refused: $(cat "$work/fits.err")"
tail -n 1 "$work/fits.mgs" | grep -q '^;KZHASH[0-9a-f]\{32\}$' || fail "no signature line appended"

printf ' BEGIN\n%s\n END\n' "$long" >"$work/long.mgs"
cp "$work/long.mgs" "$work/long.orig"
if "$tool" "$work/long.mgs" 2>"$work/long.err"; then fail "a file with a 512-character line is signed"; fi
grep -q "long.mgs, line 2: longer than 511 characters" "$work/long.err" || fail "message: $(cat "$work/long.err")"
cmp -s "$work/long.mgs" "$work/long.orig" || fail "the refused file was changed"

[ "$failures" -eq 0 ] && echo "scriptsign: all passed"
exit $((failures != 0))
