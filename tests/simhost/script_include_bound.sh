#!/bin/bash
# A signed default announcement script that includes a signed 99,000-line
# comment file 300 times, started when radio control unit 1 comes on with
# automatic announcements set: the load stops at the bound on the lines a
# script reads, with "script too large" in the script log, and the run takes
# at most 2.5 times as long (and a second for the machine's jitter) as the
# same run with a script without includes, whose one line writes a system
# variable the trace shows.
# usage: script_include_bound.sh HOST SIGN_TOOL HOST_ROOT WORK_FOLDER
set -u
host=$(realpath "$1") sign=$(realpath "$2") root=$(realpath "$3") work=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1

cat >start.scenario <<'SCN'
at 0.5 set Cabin_->entertainment_auto_announcements 1
click ARCDUPOPUP_gauge:35,250:right
at 20 expect Cabin_->entertainment_auto_announcements between 0 and 255
SCN

# run NAME SCRIPT_BODY: flies the scenario on a copy of the host with the body
# (signed) as the default announcement script; prints the wall seconds.
run() {
  local name=$1 body=$2
  cp -a "$root" "$name" || return 1
  local install="$name/SimObjects/Airplanes/KVZ27"
  mkdir -p "$install/sound/announcement/default" "$install/SCRIPTLIB"
  printf '%s' "$body" >"$install/sound/announcement/default/announcements.mgs"
  "$sign" "$install/sound/announcement/default/announcements.mgs" || return 1
  if [ -n "${3:-}" ]; then
    awk 'BEGIN { for (i = 0; i < 99000; ++i) print "; comment line" }' >"$install/SCRIPTLIB/COMMENTS.MGS"
    "$sign" "$install/SCRIPTLIB/COMMENTS.MGS" || return 1
  fi
  mkdir -p "$name.log" && cd "$name.log" || return 1
  local start end
  start=$(date +%s.%N)
  "$host" --install "../$install" --verbose 0 --scenario ../start.scenario \
    --trace trace.csv --var 'Cabin_->entertainment_auto_announcements' >out.txt 2>&1 || { cat out.txt; cd ..; return 1; }
  end=$(date +%s.%N)
  cd ..
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

marker=$' BEGIN\n COPY #Cabin_->entertainment_auto_announcements 7\n END\n'
includes=$' BEGIN\n'
for i in $(seq 300); do includes+=$' INCLUDE /SCRIPTLIB/COMMENTS.MGS\n'; done
includes+=$' COPY #Cabin_->entertainment_auto_announcements 7\n END\n'

plain_s=$(run plain "$marker") || fail "the run without includes"
included_s=$(run included "$includes" comments) || fail "the run with 300 includes"
echo "without includes ${plain_s} s, with 300 includes ${included_s} s"

tail -n 1 plain.log/trace.csv | grep -q ',7$' || fail "the script without includes did not run (last trace row: $(tail -n 1 plain.log/trace.csv))"
grep -q "COMMENTS.MGS, line [0-9]*: script too large, script not loaded" included.log/CKVZ27_IFErrors.log 2>/dev/null ||
  fail "no \"script too large\" for the included script"
tail -n 1 included.log/trace.csv | grep -q ',1$' || fail "the refused script ran"
awk -v a="$included_s" -v b="$plain_s" 'BEGIN { exit !(a <= 2.5 * b + 1) }' ||
  fail "the run with includes took ${included_s} s, more than 2.5 times ${plain_s} s"

[ "$failures" -eq 0 ] && echo "script_include_bound: all passed"
exit $((failures != 0))
