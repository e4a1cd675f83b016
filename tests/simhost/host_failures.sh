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
# The aircraft definition too: a run without its flight model fails.
for part in ini gauges KVZ2R9.xml Engines; do ln -s "$install/$part" "$work/run/$part" || exit 1; done

# expect NOTE STATUS STDERR_TEXT STDOUT_ABSENT -- ARGS...
expect() {
  local note=$1 status=$2 text=$3 absent=$4
  shift 5
  # A host that takes a bad time would run for ever: it fails here instead.
  timeout 60 "$host" --install "$work/run" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$work/err"; } ||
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
expect "draw rate of none" 2 "bad --draw-rate 0" "" -- --draw-rate 0
expect "verbose above 2" 2 "bad --verbose 5" "" -- --verbose 5
expect "pictures every so often without --png" 2 "--png-every needs --png" "" -- --png-every 0.5
expect "a variable without --trace" 2 "--var needs --trace" "" -- --var host:PLANE_ALTITUDE
expect "a click on no gauge" 1 "--click at t=1.00 s: no mouse area takes the click on NoSuchGauge at (1, 1)" "" -- \
  --time 1.5 --click NoSuchGauge:1,1@1
# A trace's missing folder is made, as the pictures' is; one that cannot be
# made (a file stands where a folder of its path would be) fails the trace.
expect "trace in a missing folder" 0 "" "" -- --time 0.1 --trace "$work/none/deeper/t.csv"
[ -s "$work/none/deeper/t.csv" ] || { echo "FAIL: no trace in the folder made for it"; failures=$((failures + 1)); }
: >"$work/plain-file"
expect "trace under a file" 1 "cannot write the trace $work/plain-file/t.csv: cannot create" "trace written" -- \
  --time 0.1 --trace "$work/plain-file/t.csv"
# A device or a FIFO is no file to replace: refused at once, never written in
# place (a FIFO nobody reads would hold the host until the time limit).
expect "trace on a device" 1 "cannot write the trace /dev/full: cannot create: not a regular file" "trace written" -- \
  --time 0.1 --trace /dev/full
mkfifo "$work/fifo.csv"
expect "trace on a FIFO" 1 "cannot write the trace $work/fifo.csv: cannot create: not a regular file" "trace written" -- \
  --time 0.1 --trace "$work/fifo.csv"
expect "pictures that cannot be written" 1 "gauge pictures could not be written" "" -- \
  --time 0.1 --png /dev/full/pictures

# Scenarios: a file that does not parse stops the run before the module
# loads; a name the module does not know, a failed expectation or a
# condition that never comes true end it with status 1.
scenario() { printf '%s\n' "$@" >"$work/s.scenario"; }
scenario "at 2 rate 1" "at 1 rate 2"
expect "scenario time going backwards" 2 "s.scenario:2: expected a time not before the earlier" "" -- \
  --scenario "$work/s.scenario"
scenario "rate 1" "cdu 1 FPL ENTRE"
expect "scenario names a key the CDU does not have" 2 's.scenario:2: expected a CDU key (L1 L2' "" -- \
  --scenario "$work/s.scenario"
expect "scenario file missing" 2 "$work/none.scenario: cannot be read" "" -- --scenario "$work/none.scenario"
# A module outside the install tree reads its files from beside itself: the
# run says where it looks, and that the install's are not read.
cp "$install/gauges/libkvz27_main.so" "$work/libkvz27_main.so"
expect "module outside the install" 1 \
  "$work/libkvz27_main.so reads its files from $(dirname "$work") (the folder above its own), not from --install" \
  "" -- --time 0.1 --module "$work/libkvz27_main.so"
expect "module inside the install" 0 "" "" -- --time 0.1 --module "$work/run/gauges/libkvz27_main.so"
grep -qF "reads its files from" "$work/err" && { echo "FAIL: the install's own module was warned about"; failures=$((failures + 1)); }
expect "bad --set" 2 "bad --set power1=200: expected power1 between 0 and 100" "" -- --set power1=200
scenario "# names" "set electricsData_->no.such.switch 1"
expect "scenario names an unknown variable" 1 "s.scenario:2: at t=0.00 s: no variable electricsData_->no.such.switch" \
  "" -- --scenario "$work/s.scenario"
# A host variable would read 0 under any name and a unit it does not know
# would leave its value as kept: both are looked up as every other name is.
scenario "# host names" "expect host:PLANE_ALTITUDEE@Feet between 0 and 1"
expect "scenario names an unknown host variable" 1 "s.scenario:2: at t=0.00 s: no host variable PLANE ALTITUDEE" \
  "" -- --scenario "$work/s.scenario"
scenario "when host:PLANE_ALTITUDEE > 100 within 5 rate 1"
expect "condition on an unknown host variable" 1 "s.scenario:1: at t=0.00 s: no host variable PLANE ALTITUDEE" \
  "" -- --scenario "$work/s.scenario"
scenario "expect host:PLANE_ALTITUDE@Fet between 0 and 1"
expect "scenario names an unknown unit" 1 "s.scenario:1: at t=0.00 s: no unit Fet for host variable PLANE ALTITUDE" \
  "" -- --scenario "$work/s.scenario"
scenario "expect host:general_eng_throttle_lever_position:1@percent between 0 and 100"
expect "host names in any case, numbered ones with their number" 0 "" "" -- --scenario "$work/s.scenario"
expect "traced host variable unknown" 1 "no host variable PLANE ALTITUDEE to trace" "" -- \
  --time 0.1 --trace "$work/t.csv" --var "host:PLANE_ALTITUDEE@Feet"
scenario "set EFISdata_->PFD1_.powered 1"
expect "scenario sets a read-only variable" 1 "s.scenario:1: at t=0.03 s: variable EFISdata_->PFD1_.powered is read only" \
  "" -- --scenario "$work/s.scenario"
scenario "expect element:VC_sheet1_gauges:10000 between 0 and 1"
expect "scenario element past the numbers" 2 "s.scenario:1: expected a variable after expect (element:GAUGE:N, N a whole number from 0 to 9999)" \
  "" -- --scenario "$work/s.scenario"
scenario "at 0.5 expect electricsData_->out.LeftMainBus.Voltage between 100 and 200" "rate 1"
expect "scenario expectation fails" 1 "s.scenario:1: at t=0.50 s: expected variable electricsData_->out.LeftMainBus.Voltage between 100 and 200, was" \
  "" -- --scenario "$work/s.scenario"
scenario "when host:PLANE_ALTITUDE@Feet > 1e6 within 0.5 rate 1"
expect "scenario condition times out" 1 "s.scenario:1: at t=0.53 s: timed out after 0.5 s" "" -- \
  --scenario "$work/s.scenario"
scenario "set electricsData_->control.APU_PWR_SW 256"
expect "scenario value out of range" 1 "256 is out of the range of variable electricsData_->control.APU_PWR_SW" "" -- \
  --scenario "$work/s.scenario"
expect "traced variable unknown" 1 "no variable no.such.value to trace" "" -- \
  --time 0.1 --trace "$work/t.csv" --var "host:PLANE_ALTITUDE" --var no.such.value
[ -s "$work/t.png" ] || { echo "FAIL: no plot of the known variable"; failures=$((failures + 1)); }
expect "plot that cannot be written" 1 "no plot of the trace: the path holds control characters" "plot written" -- \
  --time 0.1 --trace "$work/t$(printf '\001').csv" --var "host:PLANE_ALTITUDE"

# With stdout and stderr closed, the trace is no descriptor the host's own
# lines go to: it holds the header and the rows, nothing else.
timeout 60 "$host" --install "$work/run" --time 2 --verbose 2 --trace "$work/closed.csv" \
  --var "host:PLANE_ALTITUDE" >&- 2>&-
if [ "$(head -1 "$work/closed.csv")" != "time_s,host:PLANE_ALTITUDE" ] ||
   [ "$(tail -n +2 "$work/closed.csv" | grep -cvE '^[0-9.e+-]+,[0-9.e+-]*$')" -ne 0 ] ||
   [ "$(tail -n +2 "$work/closed.csv" | wc -l)" -ne 60 ]; then
  echo "FAIL: the trace written with stdout and stderr closed is no clean CSV:"; head -5 "$work/closed.csv"
  failures=$((failures + 1))
else
  echo "ok: trace with stdout and stderr closed"
fi

# Into a pipe whose reader has gone (as head does after its lines): the run
# goes on to save the situation and commit the trace, and says once on
# stderr that stdout closed.
rm -f "$work/run/kvz27-run.kz1" "$work/piped.csv" "$work/status"
{ sleep 0.5; timeout 60 "$host" --install "$work/run" --time 2 --verbose 2 --trace "$work/piped.csv" \
  --var "host:PLANE_ALTITUDE" 2>"$work/err"; echo $? >"$work/status"; } | true
if [ "$(cat "$work/status")" != 0 ] || [ ! -s "$work/run/kvz27-run.kz1" ] ||
   [ "$(wc -l <"$work/piped.csv")" -ne 61 ] || [ "$(grep -c 'stdout closed' "$work/err")" -ne 1 ]; then
  echo "FAIL: a run into a pipe without a reader: status $(cat "$work/status"), stderr:"; cat "$work/err"
  failures=$((failures + 1))
else
  echo "ok: stdout into a pipe without a reader"
fi

# A flight file that is there and cannot be read (mode 000, the host run as a
# user without the right to read it: nobody when the tests run as root, in a
# folder of its own that nobody may enter) keeps every byte; the pair is
# saved, and the run says why the flight file was not written.
own=$(mktemp -d /tmp/kvz27-unreadable.XXXXXX) && chmod 755 "$own" && mkdir "$own/run" &&
  cp "$host" "$own/" && cp -r "$install/ini" "$install/gauges" "$install/KVZ2R9.xml" "$install/Engines" "$own/run/" || exit 1
flt="$own/run/kvz27-run.FLT"
printf '[Kneeboard]\r\nradiomsg0=elsewhere\r\n\r\n[Weather]\r\nmine=1\r\n' >"$flt" && cp "$flt" "$own/flt.before"
chmod 000 "$flt"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$own/run"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
timeout 60 "${as_user[@]}" "$own/kvz27-host" --install "$own/run" --time 0.1 >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -ne 1 ] || ! cmp -s "$flt" "$own/flt.before" || [ ! -s "$own/run/kvz27-run.kz1" ] ||
   ! grep -qF "kvz27: $flt cannot be read (Permission denied): not written over" "$work/err" ||
   ! grep -qF "situation saved to $own/run/kvz27-run.kz1 and .kz2, but not its flight file $flt" "$work/err" ||
   grep -qF "situation not saved" "$work/err"; then
  echo "FAIL: an unreadable flight file: exit $got (want 1), stderr:"; cat "$work/err"
  failures=$((failures + 1))
else
  echo "ok: an unreadable flight file is kept"
fi
rm -rf "$own"

# Both CDUs' screens land beside the trace; where they cannot be written (a
# folder stands at the path) the run fails and leaves no temporary file.
expect "CDU screens beside the trace" 0 "" "cannot write the CDU screens" -- --time 0.1 --trace "$work/c.csv"
grep -q '^CDU 2$' "$work/c.cdu.txt" || { echo "FAIL: no screen of CDU 2 in c.cdu.txt"; failures=$((failures + 1)); }
mkdir -p "$work/d.cdu.txt"
expect "CDU screens that cannot be written" 1 "cannot write the CDU screens $work/d.cdu.txt" "CDU screens written" -- \
  --time 0.1 --trace "$work/d.csv"
if compgen -G "$work/d.cdu.txt.*" >/dev/null; then
  echo "FAIL: a temporary file of the CDU screens was left"; failures=$((failures + 1))
fi

# A full disk under the situation save: the old files stay, nothing says saved.
# The file size limit fails the writes past 4 KiB as a full disk would, with
# the signal it raises ignored, so the host sees the write fail.
printf 'old' >"$work/run/kvz27-run.kz1"
failures=$(trap '' XFSZ; ulimit -f 4
  expect "situation save on a full disk" 1 "situation not saved" "situation saved" -- --time 0.1 >&2
  echo "$failures")
if [ "$(cat "$work/run/kvz27-run.kz1")" != "old" ]; then
  echo "FAIL: the previous situation file was changed"; failures=$((failures + 1))
fi

# A link planted at a saved file's own name is replaced, not followed: the
# file it names in another folder keeps its bytes. The temporary file a killed
# save left (no writer holds it, and it is older than a minute) goes with the
# next save of that name.
printf 'victim' >"$work/victim"
rm -f "$work/run/kvz27-run.kz1"
ln -s "$work/victim" "$work/run/kvz27-run.kz1"
sh -c 'exit 0' & dead=$!
wait "$dead"
stale="$work/run/kvz27-run.kz2.$dead-0123456789ab.tmp"
head -c 65536 /dev/zero >"$stale"
touch -d '2 minutes ago' "$stale"
expect "situation save over a planted link" 0 "" "situation not saved" -- --time 0.1
if [ "$(cat "$work/victim")" != "victim" ] || [ -L "$work/run/kvz27-run.kz1" ] || [ ! -s "$work/run/kvz27-run.kz1" ]; then
  echo "FAIL: the planted link was followed or the situation not saved"; failures=$((failures + 1))
fi
if [ -e "$stale" ]; then
  echo "FAIL: the killed save's temporary file was left"; failures=$((failures + 1))
fi

# The host's panel configuration: a bad line, a gauge the module does not
# have or a window given twice stops the run before it starts; a scenario's
# window step for a window it does not have ends it.
mkdir -p "$work/run/panel"
printf '%s\n' 'window 70 "A" hidden' 'gauge CBAvionicsPanel_gauge 0 0' 'window 70 "B" shown' >"$work/run/panel/windows.txt"
expect "panel window given twice" 2 "$work/run/panel/windows.txt:3: expected a window not given before" "" -- --time 0.1
printf '%s\n' 'window 70 "A" hidden' 'gauge NoSuchPanel_gauge 0 0' >"$work/run/panel/windows.txt"
expect "panel gauge unknown" 2 "windows.txt:2: expected a panel gauge of the module, not \"NoSuchPanel_gauge\"" "" -- --time 0.1
printf '%s\n' 'window 70 "A" hidden' 'gauge CBAvionicsPanel_gauge 0 0' >"$work/run/panel/windows.txt"
scenario "window 71 show"
expect "scenario opens a window the host does not have" 1 "s.scenario:1: at t=0.03 s: no window 71" "" -- \
  --scenario "$work/s.scenario"
rm -rf "$work/run/panel"

# A FIFO that nobody writes, given as the scenario, reads as a missing file.
mkfifo "$work/fifo.scenario"
expect "scenario is a FIFO" 2 "$work/fifo.scenario: cannot be read" "" -- --scenario "$work/fifo.scenario"

# A run whose aircraft definition cannot be loaded flies no aircraft: it
# fails once its time is over, and the flight model's line for the retry of
# every pass is shown three times and then counted once a simulated minute.
mkdir -p "$work/no-aircraft" && ln -sfn "$install/ini" "$work/no-aircraft/ini" &&
  ln -sfn "$install/gauges" "$work/no-aircraft/gauges" || exit 1
timeout 60 "$host" --install "$work/no-aircraft" --time 61 --verbose 0 >"$work/out" 2>"$work/err"
got=$?
if [ "$got" -ne 1 ] || ! grep -qF "no flight model: the aircraft definition could not be loaded" "$work/err" ||
   [ "$(grep -c "aircraft definition \"KVZ2R9\" not found" "$work/out")" -ne 4 ] ||
   ! grep -qF "not found in \"$work/no-aircraft\" (7500 attempts failed)" "$work/out"; then
  echo "FAIL: a refused aircraft file: exit $got (want 1), stdout:"; head -20 "$work/out"; cat "$work/err"
  failures=$((failures + 1))
else
  echo "ok: a refused aircraft file fails the run with its line counted"
fi

# A situation whose module files are missing, cut short or of another save is
# refused before the module loads, as a flight file that cannot be read is.
expect "a situation saved" 0 "" "" -- --time 0.1
saved=$work/run/kvz27-run
mkdir -p "$work/keep" && cp "$saved".* "$work/keep/" || exit 1
restore() { cp "$work/keep"/kvz27-run.* "$work/run/"; }
restore && rm "$saved.kz1"
expect "load without its .kz1" 2 "cannot load $saved.FLT: $saved.kz1: missing or unreadable" "" -- \
  --time 0.1 --load "$saved"
restore && head -c "$(($(stat -c %s "$saved.kz1") / 2))" "$work/keep/kvz27-run.kz1" >"$saved.kz1"
expect "load of a .kz1 cut to half" 2 "cannot load $saved.FLT: $saved.kz1: cut short" "" -- --time 0.1 --load "$saved"
restore && head -c 100 "$work/keep/kvz27-run.kz1" >"$saved.kz1"
expect "load of a .kz1 cut to 100 bytes" 2 "cannot load $saved.FLT: $saved.kz1: cut short" "" -- --time 0.1 --load "$saved"
restore && rm "$saved.kz2" "$saved.kzp"
expect "load without its state" 2 "cannot load $saved.FLT: $saved.kz2: missing or unreadable" "" -- \
  --time 0.1 --load "$saved"
restore && head -c 100 "$work/keep/kvz27-run.kz2" >"$saved.kz2" && rm "$saved.kzp"
expect "load of a state cut short" 2 "cannot load $saved.FLT: $saved.kz2: cut short (100 of the 265 bytes" "" -- \
  --time 0.1 --load "$saved"
# Numbers no flight can have, in the host's aircraft.
restore && sed -i 's/^PLANE ALTITUDE=.*/PLANE ALTITUDE=1e300/' "$saved.FLT"
expect "load of an infinite height" 2 "cannot load $saved.FLT: PLANE ALTITUDE = 1.0000000000000001e+300 is outside" "" -- \
  --time 0.1 --load "$saved"
restore && sed -i 's/^PLANE ALTITUDE=.*/PLANE ALTITUDE=-1000000/' "$saved.FLT"
expect "load of a height below the ground" 2 "cannot load $saved.FLT: PLANE ALTITUDE = -1000000 is outside" "" -- \
  --time 0.1 --load "$saved"
# A flight file an earlier version saved names no pair: it loads.
restore && sed -i '/^\[KVZ27 situation pair\]/,/^state=/d' "$saved.FLT"
expect "load of a situation saved before its pair was named" 0 "" "" -- --time 0.1 --load "$saved"

# A save step's name longer than a situation's path holds says so.
scenario "save $(printf 'n%.0s' {1..236})"
expect "save name too long" 1 "not saved: the name is too long" "" -- --scenario "$work/s.scenario"

[ "$failures" -eq 0 ]
