#!/bin/bash
# The hours a livery keeps are the flight's: a run paused 100 of its 180 s
# counts the unpaused seconds alone; a real-time run ended by Ctrl-C (SIGINT)
# or SIGTERM ends as its --time would, saving them, with the status 130 or
# 143.
# usage: host_flight_hours.sh HOST INSTALL_TREE WORK_FOLDER SOURCE_DIR
set -u
host=$1 install=$(cd "$2" && pwd) work=$3 source=$4
failures=0

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
key() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }
# A fresh install folder whose livery has flown 1000 h and landed 1000 times.
fresh() {
  rm -rf "$work" && mkdir -p "$work/run/Texture.rop" || exit 1
  for part in ini gauges KVZ2R9.xml Engines nav terrain sound panel partsLifecycle.ini scriptLib; do
    ln -s "$install/$part" "$work/run/$part" || exit 1
  done
  printf '[TIMES]\r\n' >"$times"
  for k in FLIGHTHOURS OPERATINGHOURS ENGINE1HOURS ENGINE2HOURS BRAKE1HOURS BRAKE2HOURS; do
    printf '%s=1000.0\r\n' "$k" >>"$times"
  done
  printf 'LANDINGS=1000\r\n' >>"$times"
}
times="$work/run/Texture.rop/maintTimes.ini"

# Engines running from about 9 s, paused from 40 to 140 s: 71 s of engine
# time, seven accumulations of ten seconds at the wear factor 1 (17 when the
# pause counted).
fresh
timeout 300 "$host" --install "$work/run" --verbose 0 --time 180 \
  --scenario "$source/tests/fixtures/scenarios/paused-on-the-ground.scenario" >"$work/paused.out" 2>&1 ||
  { fail "the paused run failed"; cat "$work/paused.out"; }
[ "$(key "$times" ENGINE1HOURS)" = 1000.019444 ] || fail "engine 1 hours $(key "$times" ENGINE1HOURS) after the paused run"
[ "$(key "$times" ENGINE2HOURS)" = 1000.019444 ] || fail "engine 2 hours $(key "$times" ENGINE2HOURS) after the paused run"
[ "$(key "$times" FLIGHTHOURS)" = 1000.000000 ] || fail "flight hours $(key "$times" FLIGHTHOURS) on the ground"

# An hour of wear per ten seconds (the wear factor 360): Ctrl-C after 14 s
# keeps the first accumulation's hour, as the end of --time would.
interrupted() {  # SIGNAL SECONDS STATUS
  fresh
  printf 'setting CONFIGURATION WearOffFactor 360\nat 59 expect StatesData_->time_GMT.seconds between 0 and 59\n' \
    >"$work/wear.scenario"
  "$host" --install "$work/run" --realtime --time 60 --scenario "$work/wear.scenario" >"$work/$1.out" 2>&1 &
  local pid=$!
  sleep "$2"
  kill "-$1" "$pid"
  local started=$SECONDS
  wait "$pid"
  local status=$?
  [ "$status" = "$3" ] || fail "status $status after $1, not $3"
  [ $((SECONDS - started)) -lt 20 ] || fail "$1 did not end the run at its next frame"
  grep -q "^kvz27-host: .*(SIG$1) at t=" "$work/$1.out" || fail "no line saying the run was stopped by $1"
  grep -qx "kvz27-host: module unloaded" "$work/$1.out" || fail "not unloaded after $1"
}
interrupted INT 14 130
awk -v h="$(key "$times" OPERATINGHOURS)" 'BEGIN { exit !(h >= 1001.0 && h < 1002.5) }' ||
  fail "operating hours $(key "$times" OPERATINGHOURS) after Ctrl-C at 14 s"
# SIGTERM before the first accumulation: the times are written back whole.
interrupted TERM 3 143
[ "$(key "$times" OPERATINGHOURS)" = 1000.000000 ] || fail "times not saved after SIGTERM"
[ "$(key "$times" LANDINGS)" = 1000 ] || fail "landings $(key "$times" LANDINGS) after SIGTERM"

[ "$failures" = 0 ] && echo "host_flight_hours: all passed"
exit $((failures != 0))
