#!/bin/bash
# tools/install-deps over stand-ins for dpkg-query and apt-get (nothing is
# installed): one line names what it installs and apt's own lines go to a
# log, named when the installation failed and removed when it did not.
# usage: install_deps.sh SOURCE_DIR WORK_FOLDER
set -u
source_dir=$1 work=$2
failures=0
rm -rf "$work" && mkdir -p "$work/bin" "$work/tmp" || exit 1
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "unknown ok not-installed"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
for i in 1 2 3 4 5 6 7 8 9; do echo "Unpacking package $i ..."; echo "Setting up package $i ..."; done
exit "${APT_STATUS:-0}"
STUB
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\n' >"$work/bin/npm"
chmod +x "$work/bin/"*

run() { PATH="$work/bin:$PATH" TMPDIR="$work/tmp" APT_STATUS=$1 bash "$source_dir/tools/install-deps" >"$work/out" 2>&1; }
fail() {
  echo "FAIL: $1; it printed:"
  cat "$work/out"
  failures=$((failures + 1))
}

run 0 || fail "a good installation failed"
[ "$(wc -l <"$work/out")" -eq 1 ] && grep -q '^install-deps: installing build-essential cmake' "$work/out" ||
  fail "not one line naming what it installs"
[ -z "$(ls -A "$work/tmp")" ] || fail "a log was left after a good installation"

run 100 && fail "a failed installation went unnoticed"
log=$(sed -n 's/^install-deps: the installation failed; apt-get.s output is in //p' "$work/out")
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "more than the line of what and the line of the failure"
[ -n "$log" ] && grep -q "Setting up package 9" "$log" || fail "no log named with apt's lines"

echo "install_deps: $failures failures"
[ "$failures" -eq 0 ]
