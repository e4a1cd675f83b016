#!/bin/bash
# A situation is saved whole or not at all: a host killed at any moment of a
# save (the end of a run's, or a scenario's save step), or two hosts saving
# one name while one of them stands still mid-save, leaves files that a later
# --load either refuses (status 2, naming the file) or loads as one save: the
# module's .kz1 and the host's aircraft it starts from of the same save.
# usage: situation_kills.sh HOST INSTALL_TREE WORK_FOLDER [ROUNDS]
set -u
host=$1 install=$2 work=$3 rounds=${4:-300}
failures=0

# The saves are made in run/; the loads run in loader/, whose own end-of-run
# save goes there.
rm -rf "$work" && mkdir -p "$work/run" "$work/loader" "$work/ref" || exit 1
for part in ini gauges KVZ2R9.xml Engines; do
  ln -s "$install/$part" "$work/run/$part" && ln -s "$install/$part" "$work/loader/$part" || exit 1
done
run=$work/run

# Four flights, each of its own in what it saves: the host's clock at its
# saves (its aircraft's ABSOLUTE TIME, a tenth of a second apart) and a
# cockpit setting of the module's (the weather radar's mode, a byte of the
# .kz1). Flights a and b save at the end of their run, sa and sb at a
# scenario's save step ("step") and again at their end. (A run with a
# scenario or --set ends after its last step.)
printf '%s\n' 'at 0.1 rate 1' >"$work/a.scenario"
printf '%s\n' 'at 0.2 rate 1' >"$work/b.scenario"
printf '%s\n' 'at 0.05 save step' 'at 0.3 rate 1' >"$work/sa.scenario"
printf '%s\n' 'at 0.15 save step' 'at 0.4 rate 1' >"$work/sb.scenario"
flights=(a b sa sb)
flight_args() {  # FLIGHT -> the host's arguments
  local i
  for i in 0 1 2 3; do
    [ "${flights[$i]}" = "$1" ] && echo "--scenario $work/$1.scenario --set WXR_->controls.mode_cntrl=$i"
  done
}
fly() {  # FOLDER FLIGHT: one run of the flight, saving into FOLDER
  # shellcheck disable=SC2046
  timeout 60 "$host" --install "$1" $(flight_args "$2") --verbose 0 >/dev/null 2>&1
}
# A load of NAME, from loader/, tracing the clock the host starts from (the
# time of day in seconds, a tenth of a second apart for each flight's save):
# its status, and the clock in $work/clock.
load() {
  rm -f "$work/clock.csv"
  timeout 60 "$host" --install "$work/loader" --load "$run/$1" --time 0.1 --verbose 0 --trace "$work/clock.csv" \
    --var host:ZULU_TIME >/dev/null 2>"$work/err"
  local got=$?
  sed -n 2p "$work/clock.csv" 2>/dev/null | cut -d, -f2 >"$work/clock"
  return $got
}

# Where the setting lies in a .kz1: the byte two flights that differ only in
# it save as 0 and 3, and two alike save alike. (A byte that follows the
# run's timing may differ between any two runs: the values pick the setting
# out from it.)
for run_name in mark0 mark3 again0; do
  rm -f "$run"/kvz27-run.*
  timeout 60 "$host" --install "$run" --time 0.1 --set "WXR_->controls.mode_cntrl=${run_name: -1}" --verbose 0 \
    >/dev/null 2>&1 && cp "$run/kvz27-run.kz1" "$work/ref/$run_name" || { echo "FAIL: the setting's runs"; exit 1; }
done
mark=$(comm -23 <(cmp -l "$work/ref/mark0" "$work/ref/mark3" | awk '$2 == 0 && $3 == 3 {print $1}' | sort) \
                <(cmp -l "$work/ref/mark0" "$work/ref/again0" | awk '{print $1}' | sort) | head -1)
[ -n "$mark" ] || { echo "FAIL: the setting is not found in the .kz1"; exit 1; }
setting_of() { od -An -tu1 -j$((mark - 1)) -N1 "$1" 2>/dev/null | tr -d ' '; }

# The clock each flight's saves of each name hold, from runs nobody stops.
for i in 0 1 2 3; do
  rm -f "$run"/kvz27-run.* "$run"/step.*
  fly "$run" "${flights[$i]}" || { echo "FAIL: the reference run ${flights[$i]}"; exit 1; }
  for name in kvz27-run step; do
    [ -e "$run/$name.FLT" ] || continue
    load "$name" && cp "$work/clock" "$work/ref/$name.$i" || { echo "FAIL: the reference load of $name"; exit 1; }
    [ "$(setting_of "$run/$name.kz1")" = "$i" ] || [ ! -e "$run/$name.kz1" ] || {
      echo "FAIL: flight ${flights[$i]} saved another setting in $name.kz1"; exit 1; }
  done
done

# The flight a load of NAME flew, when the module's .kz1 and the host's
# aircraft it started from are of one flight; "mixed" otherwise.
whole_save() {
  local name=$1 i setting
  setting=$(setting_of "$run/$name.kz1")
  for i in 0 1 2 3; do
    [ "$setting" = "$i" ] && [ -e "$work/ref/$name.$i" ] && cmp -s "$work/clock" "$work/ref/$name.$i" &&
      { echo "${flights[$i]}"; return; }
  done
  echo mixed
}

# A later load of NAME: refused with status 2 and the file named, or whole.
# Files no save has replaced since the last load of them are not loaded again.
refused=0 loaded=0 last_files=
check_load() {
  local note=$1 name=$2 files
  files=$(stat -c '%n %i %s' "$run/$name".{FLT,kz1,kz2,kzp,kzh} 2>&1)
  [ "$files" = "$last_files" ] && return
  last_files=$files
  load "$name"
  local got=$? save
  save=$(whole_save "$name")
  if [ "$got" -eq 2 ] && grep -qF "cannot load $run/$name.FLT: $run/$name." "$work/err"; then
    refused=$((refused + 1))
  elif [ "$got" -eq 0 ] && [ "$save" != mixed ]; then
    loaded=$((loaded + 1))
  else
    echo "FAIL: $note: the load exited $got with the files $save, stderr:"; cat "$work/err"
    failures=$((failures + 1))
  fi
}

# Kills: the host is killed a random moment after a temporary file of its
# save appears (each turn of the wait takes some tens of microseconds, so
# the moments spread over the save's few milliseconds and a little past them).
kills=0 mid_save=0
for ((round = 1; kills < rounds && round <= 2 * rounds; ++round)); do
  flight=${flights[$((RANDOM % 4))]}
  name=kvz27-run
  [ "${flight:0:1}" = s ] && name=step
  # shellcheck disable=SC2046
  "$host" --install "$run" $(flight_args "$flight") --verbose 0 >/dev/null 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! compgen -G "$run/$name.*.tmp" >/dev/null; do :; done
  for ((spin = RANDOM % 300; spin > 0; --spin)); do compgen -G "$run/none" >/dev/null; done
  kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null
  # A kill inside the save leaves its temporaries (the next save of the name
  # would take them away once they are old); they go now, so that the next
  # round waits for its own.
  compgen -G "$run/*.tmp" >/dev/null && mid_save=$((mid_save + 1))
  rm -f "$run"/*.tmp
  check_load "round $round ($flight killed)" "$name"
done
if [ "$kills" -lt "$rounds" ]; then
  echo "FAIL: only $kills of $((round - 1)) runs were killed before their end"; failures=$((failures + 1))
fi
echo "kills: $kills in $((round - 1)) rounds, $mid_save inside a save; the loads after them: $loaded whole, $refused refused"

# Two hosts save one name; one stands still a random moment of its save and
# goes on once the other is done or waits for it.
# A flight file of some size (other sections of a simulator's flight, here
# 800 KB of them) takes a while to rewrite: each write of it stands open
# long enough for the stop to land inside it or between two of them.
refused=0 loaded=0
for ((round = 1; round <= 12; ++round)); do
  if ! grep -q '^\[Padding\]' "$run/kvz27-run.FLT" 2>/dev/null; then
    { printf '[Padding]\r\n'; for ((i = 0; i < 16000; ++i)); do printf 'line%05d=%040d\r\n' "$i" 0; done; } \
      >>"$run/kvz27-run.FLT"
  fi
  # shellcheck disable=SC2046
  "$host" --install "$run" $(flight_args a) --verbose 0 >/dev/null 2>&1 &
  first=$!
  case $((round % 3)) in
    0)  # a random moment of its save
      while kill -0 "$first" 2>/dev/null && ! compgen -G "$run/kvz27-run.*.tmp" >/dev/null; do :; done
      for ((spin = RANDOM % 200; spin > 0; --spin)); do compgen -G "$run/none" >/dev/null; done ;;
    1)  # inside its first write of the flight file
      while kill -0 "$first" 2>/dev/null && ! compgen -G "$run/kvz27-run.FLT.*.tmp" >/dev/null; do :; done ;;
    2)  # inside any later write of the flight file, once the first is done
      while kill -0 "$first" 2>/dev/null && ! compgen -G "$run/kvz27-run.FLT.*.tmp" >/dev/null; do :; done
      while kill -0 "$first" 2>/dev/null && compgen -G "$run/kvz27-run.FLT.*.tmp" >/dev/null; do :; done
      while kill -0 "$first" 2>/dev/null && ! compgen -G "$run/kvz27-run.FLT.*.tmp" >/dev/null; do :; done ;;
  esac
  kill -STOP "$first" 2>/dev/null
  # shellcheck disable=SC2046
  "$host" --install "$run" $(flight_args b) --verbose 0 >/dev/null 2>&1 &
  second=$!
  sleep 0.15
  kill -CONT "$first" 2>/dev/null
  wait "$first" "$second"
  rm -f "$run"/*.tmp
  check_load "two savers, round $round" kvz27-run
done
echo "two savers: the loads after them: $loaded whole, $refused refused"

[ "$failures" -eq 0 ]
