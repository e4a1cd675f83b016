#!/bin/bash
# What kvz27-host prints of a run: into a pipe a progress line every 30
# simulated seconds, with --verbose 2 one every second; without a sound
# device one plain line and none of the sound libraries' complaints (unless
# their log level is set), with one no such line.
# usage: host_output.sh HOST INSTALL_TREE WORK_FOLDER
set -u
host=$1 install=$2 work=$3
failures=0

rm -rf "$work" && mkdir -p "$work/run" || exit 1
# The aircraft definition too: a run without its flight model fails.
for part in ini gauges KVZ2R9.xml Engines; do ln -s "$install/$part" "$work/run/$part" || exit 1; done

fail() {
  echo "FAIL: $1; the run printed:"
  cat "$work/out"
  failures=$((failures + 1))
}

no_device_line="kvz27: no sound device: the sound system runs, nothing is played"

# No card: OpenAL asked for ALSA only, ALSA for a card that is not there.
ALSOFT_DRIVERS=alsa ALSA_CARD=kvz27-no-card timeout 300 "$host" --install "$work/run" --time 65 >"$work/out" 2>&1 ||
  fail "the run without a sound device failed"
progress=$(grep '^kvz27-host: t=' "$work/out" | sed 's/, [0-9.]* s wall$//')
[ "$progress" = "kvz27-host: t=30 s"$'\n'"kvz27-host: t=60 s" ] || fail "into a pipe, not a line at 30 and at 60 s"
grep -qxF "$no_device_line" "$work/out" || fail "no line saying there is no sound device"
grep -qE '^(ALSA lib |AL lib: )' "$work/out" && fail "the sound libraries' lines were passed on"
# Unless the user asked for the sound library's log: then its lines go on.
ALSOFT_LOGLEVEL=1 ALSOFT_DRIVERS=alsa ALSA_CARD=kvz27-no-card timeout 300 "$host" --install "$work/run" --time 0.1 \
  >"$work/out" 2>&1 || fail "the run without a sound device, its log asked for, failed"
grep -qE '^(ALSA lib |AL lib: )' "$work/out" || fail "the sound libraries' lines were not passed on with ALSOFT_LOGLEVEL"

# Values set on the command line without a scenario are set at the start,
# and the run flies its --time.
timeout 300 "$host" --install "$work/run" --set power1=40 --time 3 --verbose 1 --trace "$work/set.csv" \
  --var "host:GENERAL_ENG_THROTTLE_LEVER_POSITION:1@Percent" >"$work/out" 2>&1 || fail "the run with --set failed"
grep -qF "scenario (--set only): done at t=3.0 s" "$work/out" || fail "--set without a scenario did not fly --time 3"
[ "$(tail -1 "$work/set.csv")" = "3,40" ] || fail "--set power1=40 did not hold to the end: $(tail -1 "$work/set.csv")"

# OpenAL's null device stands for a sound card.
ALSOFT_DRIVERS=null timeout 300 "$host" --install "$work/run" --time 3 --verbose 2 >"$work/out" 2>&1 ||
  fail "the run with a sound device failed"
progress=$(grep '^kvz27-host: t=' "$work/out")
[ "$progress" = "kvz27-host: t=1 s ticks=125"$'\n'"kvz27-host: t=2 s ticks=250"$'\n'"kvz27-host: t=3 s ticks=375" ] ||
  fail "--verbose 2 does not give every second with its ticks"
grep -qF "no sound device" "$work/out" && fail "a device was taken for none"

echo "host_output: $failures failures"
[ "$failures" -eq 0 ]
