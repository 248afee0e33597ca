#!/usr/bin/env bash
# The bash completion of velmora-convert, as bash offers it after Tab.
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
source "$1"
failures=0
# check WORDS... -- EXPECTED: completes the last of WORDS
check() {
  local words=()
  while [[ $1 != -- ]]; do words+=("$1"); shift; done
  shift
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  _velmora_convert || true  # compgen fails where nothing matches
  local got="${COMPREPLY[*]:-}"
  if [[ $got == "$*" ]]; then echo "ok   ${words[*]}"; else echo "FAIL ${words[*]}: '$got' (want '$*')"; failures=$((failures + 1)); fi
}
check velmora-convert --j -- --jsonl
check velmora-convert --d -- --dbm
check velmora-convert --ver -- --version
check velmora-convert --m -- --max-line-bytes
check velmora-convert --w -- --watts
check velmora-convert --dbm "" -- -
check velmora-convert --jsonl --max-line-bytes "" --
check velmora-convert "" -- --dbm --watts --jsonl --max-line-bytes --help --version
check velmora-convert --x --
[[ $failures -eq 0 ]]
