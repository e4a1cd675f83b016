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

# OpenAL's null device stands for a sound card.
ALSOFT_DRIVERS=null timeout 300 "$host" --install "$work/run" --time 3 --verbose 2 >"$work/out" 2>&1 ||
  fail "the run with a sound device failed"
progress=$(grep '^kvz27-host: t=' "$work/out")
[ "$progress" = "kvz27-host: t=1 s ticks=125"$'\n'"kvz27-host: t=2 s ticks=250"$'\n'"kvz27-host: t=3 s ticks=375" ] ||
  fail "--verbose 2 does not give every second with its ticks"
grep -qF "no sound device" "$work/out" && fail "a device was taken for none"

echo "host_output: $failures failures"
[ "$failures" -eq 0 ]
