#!/bin/bash
# Every example of docs/ runs as printed: each scenario block of
# docs/scenarios.md as a whole scenario, each command of docs/host.md's
# option table (I standing for the install folder) through the shell as a
# user would type it, from a folder laid out as a fresh clone is after the
# build; and every test filter the documents give names a suite that exists.
# usage: docs_examples.sh SOURCE_DIR HOST HOST_ROOT WORK_FOLDER
set -u
source_dir=$1 host=$2 host_root=$3 work=$4
failures=0
install=build/host/SimObjects/Airplanes/KVZ27

rm -rf "$work" && mkdir -p "$work/build" "$work/tests" || exit 1
ln -s "$host" "$work/build/kvz27-host" && ln -s "$source_dir/scenarios" "$work/scenarios" &&
  ln -s "$source_dir/tests/fixtures" "$work/tests/fixtures" && cp -a "$host_root" "$work/build/host" || exit 1

fail() {
  echo "FAIL: $1; its output ends:"
  tail -20 "$work/out"
  failures=$((failures + 1))
}

# The scenario blocks, each a whole scenario.
blocks=0
awk -v dir="$work" '/^```scenario/ { f = sprintf("%s/block%d.scenario", dir, ++n); next }
                    /^```/ { f = ""; next }
                    f { print > f }' "$source_dir/docs/scenarios.md"
for file in "$work"/block*.scenario; do
  [ -e "$file" ] || break
  blocks=$((blocks + 1))
  (cd "$work" && timeout 300 build/kvz27-host --install "$install" --scenario "$file") >"$work/out" 2>&1 ||
    fail "docs/scenarios.md's block $(basename "$file" .scenario) (first line: $(head -1 "$file"))"
done
[ "$blocks" -ge 5 ] || { echo "FAIL: only $blocks scenario blocks found in docs/scenarios.md"; failures=$((failures + 1)); }

# The option table's examples (its last column), run by the shell as written.
# The --load example starts from a copy of a run's save under its name.
(cd "$work" && build/kvz27-host --install "$install" --time 1) >"$work/out" 2>&1 || fail "the run saving a situation"
mkdir -p "$work/saved"
for ext in FLT kz1 kz2 kzp kzh; do
  [ -e "$work/$install/kvz27-run.$ext" ] && cp "$work/$install/kvz27-run.$ext" "$work/saved/level-7000.$ext"
done
examples=0
while IFS= read -r example; do
  examples=$((examples + 1))
  command=$(sed -E "s#(^| )I( |/|$)#\1$install\2#g" <<<"$example")
  [[ "$command" == build/kvz27-host* ]] || command="build/kvz27-host $command"
  before=$(cd "$work" && find . -maxdepth 1 | sort)
  (cd "$work" && timeout 300 bash -c "$command") >"$work/out" 2>&1
  status=$?
  # A shell that took a word for a redirection leaves a file behind.
  after=$(cd "$work" && find . -maxdepth 1 | sort)
  stray=$(comm -13 <(echo "$before") <(echo "$after") | grep -vxE '\./(build|saved)' | tr '\n' ' ')
  if [ "$status" -ne 0 ] || [ -n "$stray" ]; then
    fail "docs/host.md's example $example: exit $status${stray:+, left $stray}"
  fi
done < <(grep -E '^\| `--' "$source_dir/docs/host.md" | awk -F'|' '{ print $(NF - 1) }' |
         sed -nE 's/^ *`(.*)` *$/\1/p' | grep -E -- '(^| )--')
[ "$examples" -ge 20 ] || { echo "FAIL: only $examples examples found in docs/host.md"; failures=$((failures + 1)); }

# Test filters: each suite named exists in the tests.
while IFS= read -r suite; do
  grep -rqE "TEST(_F|_P)?\($suite," "$source_dir/tests" ||
    { echo "FAIL: the documents filter on a test suite $suite that no test has"; failures=$((failures + 1)); }
done < <(grep -rhoE -- "--gtest_filter='?[A-Za-z0-9_]+\." "$source_dir/README.md" "$source_dir/docs" |
         sed -E "s/.*=['\"]?//; s/\.$//" | sort -u)

echo "$blocks scenario blocks, $examples host examples, $failures failures"
[ "$failures" -eq 0 ]
