#!/bin/bash
# tools/install-deps over stand-ins for dpkg-query and apt-get (nothing is
# installed): one line names what it installs and the log apt's own lines go
# to, named again when the installation failed and removed when it did not.
# Run as a user, sudo asks for its password first, before the quiet part,
# and neither apt nor dpkg is left to ask anything there.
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
echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$CALLS"
for i in 1 2 3 4 5 6 7 8 9; do echo "Unpacking package $i ..."; echo "Setting up package $i ..."; done
exit "${APT_STATUS:-0}"
STUB
# sudo as a real one: asked to validate (-v) it would prompt; it runs the
# rest with a cleared environment.
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
[ "$1" = -v ] && exit 0
exec env -i PATH="$PATH" CALLS="$CALLS" "$@"
STUB
printf '#!/bin/sh\necho "${ID_U:-0}"\n' >"$work/bin/id"
printf '#!/bin/sh\n' >"$work/bin/npm"
chmod +x "$work/bin/"*

calls=$work/calls
run() {
  rm -f "$calls"
  PATH="$work/bin:$PATH" TMPDIR="$work/tmp" APT_STATUS=$1 ID_U=${2:-0} CALLS=$calls \
    bash "$source_dir/tools/install-deps" >"$work/out" 2>&1
}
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
grep -qF "(apt-get's lines go to $log)" "$work/out" || fail "the log not named when the installation starts"

run 0 1000 || fail "a good installation as a user failed"
[ "$(head -1 "$calls")" = "sudo -v" ] || fail "sudo not asked for its password before the quiet part"
install=$(grep '^apt-get install' "$calls")
case $install in
  *--force-confdef*--force-confold*DEBIAN_FRONTEND=noninteractive) ;;
  *) fail "apt-get install may ask: $install" ;;
esac

echo "install_deps: $failures failures"
[ "$failures" -eq 0 ]
