#!/usr/bin/env bash
# The window program's command line: --help and --version answer without a
# display and without a window; anything Qt does not take is a usage error.
#   command_line_test.sh PROGRAM VERSION
set -euo pipefail
program=$1 version=$2
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
failures=0

# check NAME STATUS STDOUT_PATTERN STDERR_PATTERN [ENV=VALUE...] -- ARGS...
check() {
  local name=$1 status=$2 out_pattern=$3 err_pattern=$4
  shift 4
  local env=()
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  local out err got=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" "${env[@]}" "$program" "$@" 2>"$runtime/err") || got=$?
  err=$(cat "$runtime/err")
  if [[ $got -ne $status || ! $out =~ $out_pattern || ! $err =~ $err_pattern ]]; then
    printf 'FAIL %s: status %d (want %d)\n  out: %s\n  err: %s\n' "$name" "$got" "$status" "$out" "$err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "version without a display" 0 "^velmora $version\$" "^\$" -- --version
check "help without a display" 0 "^Usage: velmora .*--version" "^\$" -- --help
check "help, short" 0 "^Usage: velmora " "^\$" -- -h
check "help before an unknown option" 0 "^Usage: velmora " "^\$" -- --bogus --help
check "unknown option" 64 "^\$" "^velmora: unknown argument '--bogus'"$'\n'"Usage: velmora " \
  QT_QPA_PLATFORM=offscreen -- --bogus
check "a word" 64 "^\$" "unknown argument 'convert'" QT_QPA_PLATFORM=offscreen -- convert
check "no display" 1 "^\$" "^velmora: cannot open the window: no display could be reached" --
[[ $failures -eq 0 ]]
