#!/bin/bash
# Runs every host command README gives, as written, from a folder laid out as
# a fresh clone is after the build: build/kvz27-host, the staged host in
# build/host and the scenarios beside them, nothing else. Each must end with
# status 0 and leave the trace and pictures it names.
# usage: readme_commands.sh SOURCE_DIR HOST HOST_ROOT WORK_FOLDER
set -u
source_dir=$1 host=$2 host_root=$3 work=$4
failures=0

rm -rf "$work" && mkdir -p "$work/build" || exit 1
ln -s "$host" "$work/build/kvz27-host" && ln -s "$source_dir/scenarios" "$work/scenarios" &&
  cp -a "$host_root" "$work/build/host" || exit 1

# README's commands: its indented lines that start with build/, continued
# across lines ending in a backslash.
commands=()
command=""
while IFS= read -r line; do
  if [ -n "$command" ]; then
    command+=" ${line#"${line%%[! ]*}"}"
  elif [[ "$line" == "    build/"* ]]; then
    command=${line#    }
  else
    continue
  fi
  if [[ "$command" == *'\' ]]; then
    command=${command%\\}
  else
    commands+=("$command")
    command=""
  fi
done <"$source_dir/README.md"
[ ${#commands[@]} -gt 0 ] || { echo "FAIL: no host command found in README.md"; exit 1; }

for command in "${commands[@]}"; do
  echo "running: $command"
  (cd "$work" && bash -c "$command") >"$work/out" 2>&1
  status=$?
  read -r -a words <<<"$command"
  missing=""
  for ((i = 0; i + 1 < ${#words[@]}; ++i)); do
    case ${words[i]} in
      --trace) [ -s "$work/${words[i + 1]}" ] || missing+=" ${words[i + 1]}" ;;
      --png) [ -n "$(ls -A "$work/${words[i + 1]}" 2>/dev/null)" ] || missing+=" ${words[i + 1]}/" ;;
    esac
  done
  if [ "$status" -ne 0 ] || [ -n "$missing" ]; then
    echo "FAIL: exit $status, missing:${missing:- nothing}; its output ends:"
    tail -20 "$work/out"
    failures=$((failures + 1))
  else
    echo "ok"
  fi
done
echo "$(( ${#commands[@]} - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
