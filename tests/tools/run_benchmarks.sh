#!/bin/bash
# `make bench`'s runner: every benchmark runs, and a row over its budget (or
# a benchmark that fails) fails the command after the others have run.
# usage: run_benchmarks.sh SOURCE_FOLDER WORK_FOLDER
set -u
source=$1 work=$2
failures=0
rm -rf "$work" && mkdir -p "$work/over" "$work/within" || exit 1

# Stand-ins printing rows as the benchmark library does; each leaves a mark.
bench() {  # FOLDER NAME ROW STATUS
  printf '#!/bin/bash\ntouch "%s/%s.ran"\necho %q\nexit %s\n' "$1" "$2" "$3" "$4" >"$1/$2"
  chmod +x "$1/$2"
}
bench "$work/over" bench_a "BM_Frame   0.5 ms   0.5 ms   1000" 0
bench "$work/over" bench_b "BM_Pass   ERROR OCCURRED: 'over budget: 50 us of processor time (budget 30)'" 0
bench "$work/over" bench_c "BM_Load   1 ms   1 ms   10" 0
bench "$work/within" bench_a "BM_Frame   0.5 ms   0.5 ms   1000" 0
bench "$work/within" bench_b "BM_Pass   20 us   20 us   1000" 0

check() {  # NOTE WANT_STATUS FOLDER TEXT
  "$source/tools/run-benchmarks" "$3" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$2" ] || ! grep -qF -- "$4" "$work/err" "$work/out"; then
    echo "FAIL: $1: exit $got (want $2)"; cat "$work/out" "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}
check "a row over budget fails the run" 1 "$work/over" "bench_b (1 rows with an error)"
for b in bench_a bench_b bench_c; do
  [ -e "$work/over/$b.ran" ] || { echo "FAIL: $b did not run after the row over budget"; failures=$((failures + 1)); }
done
check "all within budget" 0 "$work/within" "all 2 benchmarks within their budgets"
bench "$work/within" bench_c "BM_Crash" 3
check "a benchmark that fails" 1 "$work/within" "bench_c (exit 3)"
check "no benchmarks" 1 "$work/none" "no bench_* programs"
# The Makefile's target is this runner.
grep -qE '^	.*tools/run-benchmarks \$\(BUILD_DIR\)' "$source/Makefile" ||
  { echo "FAIL: make bench does not use tools/run-benchmarks"; failures=$((failures + 1)); }
exit $((failures > 0))
