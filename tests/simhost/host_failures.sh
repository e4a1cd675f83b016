#!/bin/bash
# kvz27-host refuses bad options and reports every file it was asked to write
# and could not (a missing folder, a full disk) with a message and a non-zero
# exit status, never as written.
# usage: host_failures.sh HOST INSTALL_TREE WORK_FOLDER
set -u
host=$1 install=$2 work=$3
failures=0

# A run folder of its own: the saved situation lands beside the install tree.
rm -rf "$work" && mkdir -p "$work/run" || exit 1
ln -s "$install/ini" "$work/run/ini" && ln -s "$install/gauges" "$work/run/gauges" || exit 1

# expect NOTE STATUS STDERR_TEXT STDOUT_ABSENT -- ARGS...
expect() {
  local note=$1 status=$2 text=$3 absent=$4
  shift 5
  # A host that takes a bad time would run for ever: it fails here instead.
  timeout 60 "$host" --install "$work/run" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" "$work/err" ||
     { [ -n "$absent" ] && grep -qF -- "$absent" "$work/out"; }; then
    echo "FAIL: $note: exit $got (want $status), stderr:"; cat "$work/err"
    [ -n "$absent" ] && { echo "stdout:"; cat "$work/out"; }
    failures=$((failures + 1))
  else
    echo "ok: $note"
  fi
}

expect "infinite time" 2 "bad --time inf" "" -- --time inf
expect "time not a number" 2 "bad --time nan" "" -- --time nan
expect "time out of range" 2 "bad --time 1e9" "" -- --time 1e9
expect "negative time" 2 "bad --time -1" "" -- --time -1
expect "verbose not a number" 2 "bad --verbose loud" "" -- --verbose loud
expect "trace in a missing folder" 1 "cannot write the trace $work/none/t.csv" "trace written" -- \
  --time 0.1 --trace "$work/none/t.csv"
expect "trace on a full disk" 1 "No space left on device" "trace written" -- --time 0.1 --trace /dev/full
expect "pictures that cannot be written" 1 "gauge pictures could not be written" "" -- \
  --time 0.1 --png /dev/full/pictures

# A full disk under the situation save: the old files stay, nothing says saved.
printf 'old' >"$work/run/kvz27-run.kz1"
ln -s /dev/full "$work/run/kvz27-run.kz1.tmp"
expect "situation save on a full disk" 1 "situation not saved" "situation saved" -- --time 0.1
if [ "$(cat "$work/run/kvz27-run.kz1")" != "old" ]; then
  echo "FAIL: the previous situation file was changed"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
