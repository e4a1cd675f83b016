#!/bin/bash
# What an installation keeps from one flight to the next: a flight with its
# touchdowns, then two pushbacks, each run from the same install folder. The
# install is copied without its livery folder, as a user may copy it: the
# first save makes it. Each run finds the hours and landings the one before
# saved at its unload, and the pushback script's count of pushbacks.
# usage: host_kept_state.sh HOST INSTALL_TREE WORK_FOLDER SOURCE_DIR
set -u
host=$1 install=$(cd "$2" && pwd) work=$3 source=$4
failures=0

rm -rf "$work" && mkdir -p "$work/run" || exit 1
for part in ini gauges KVZ2R9.xml Engines nav terrain sound panel partsLifecycle.ini; do
  ln -s "$install/$part" "$work/run/$part" || exit 1
done
cp -r "$install/scriptLib" "$work/run/scriptLib" || exit 1
rm -f "$work/run/scriptLib/scriptVars.ini"
times="$work/run/Texture.rop/maintTimes.ini"
vars="$work/run/scriptLib/scriptVars.ini"

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
key() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }
fly() {
  timeout 600 "$host" --install "$work/run" --verbose 0 --scenario "$source/scenarios/$1.scenario" >"$work/$1-$2.out" 2>&1 ||
    { fail "the $1 run $2 failed"; cat "$work/$1-$2.out"; }
  grep -q "cannot write" "$work/$1-$2.out" && fail "the $1 run $2 could not write a file"
}

# The first flight: a livery without a file gets its history (14,222
# landings), and the flight's landings count on it: the last one, and one of
# its two touch-and-goes (the accumulations look at the wheels only every ten
# seconds, and catch the other's few seconds on the runway in no look).
fly touchdowns 1
[ -f "$times" ] || { fail "no times file after the first flight"; exit 1; }
flight1=$(key "$times" FLIGHTHOURS) operating1=$(key "$times" OPERATINGHOURS) landings1=$(key "$times" LANDINGS)
engine1=$(key "$times" ENGINE1HOURS)
awk -v f="$flight1" 'BEGIN { exit !(f > 19911.02 && f < 19911.2) }' || fail "flight hours $flight1 after the first flight"
[ "$landings1" = 14224 ] || fail "landings $landings1 after the first flight, not the history's 14222 and 2"

# Two pushbacks on the ground: the landings and flight hours stay, the
# operating hours go on from the saved ones, the count goes 1 then 2.
fly pushback 1
[ "$(key "$times" LANDINGS)" = "$landings1" ] || fail "landings $(key "$times" LANDINGS) after the pushback, not $landings1"
[ "$(key "$times" FLIGHTHOURS)" = "$flight1" ] || fail "flight hours $(key "$times" FLIGHTHOURS) after the pushback"
awk -v a="$(key "$times" OPERATINGHOURS)" -v b="$operating1" 'BEGIN { exit !(a > b + 0.01 && a < b + 0.05) }' ||
  fail "operating hours $(key "$times" OPERATINGHOURS) after the pushback, $operating1 before"
[ "$(key "$times" ENGINE1HOURS)" = "$engine1" ] || fail "engine hours grew with the engines off"
[ "$(key "$vars" 'default_pushback_14080_\$!COUNT')" = 1 ] || fail "pushback count $(key "$vars" 'default_pushback_14080_\$!COUNT'), not 1"
fly pushback 2
[ "$(key "$vars" 'default_pushback_14080_\$!COUNT')" = 2 ] || fail "pushback count $(key "$vars" 'default_pushback_14080_\$!COUNT'), not 2"
[ "$(grep -c '^\[TIMES\]' "$times")" = 1 ] || fail "more than one [TIMES] section"

[ "$failures" = 0 ] && echo "host_kept_state: all passed"
exit $((failures != 0))
