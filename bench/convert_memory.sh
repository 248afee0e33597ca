#!/usr/bin/env bash
# Peak resident memory of velmora-convert --jsonl for one line of 1 MB, of
# 64 MB (just under the default limit of 64 MiB) and of 100 MB (over it),
# each between two ordinary lines, and for /dev/zero (an endless line) read
# for 5 seconds.
#   bench/convert_memory.sh [PROGRAM]   (default build-bench/cli/velmora-convert)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build-bench/cli/velmora-convert}
input=$(mktemp)
trap 'rm -f "$input"' EXIT

peak_kb() { # COMMAND...: the peak resident memory of COMMAND (and what it starts) in kB
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}
line_of() { # BYTES: a request whose dBm text makes the line BYTES long
  printf '{"dbm_in":"37"}\n{"dbm_in":"'
  head -c $(($1 - 14)) /dev/zero | tr '\0' 1
  printf '"}\n{"dbm_in":"37"}\n'
}

printf '\nvelmora-convert --jsonl, peak resident memory:\n'
for bytes in 1000000 64000000 100000000; do
  line_of "$bytes" > "$input"
  printf '  a line of %9d bytes    %8d kB\n' "$bytes" "$(peak_kb "$program" --jsonl < "$input")"
done
printf '  /dev/zero for 5 s            %8d kB\n' \
  "$(peak_kb timeout -s INT 5 "$program" --jsonl < /dev/zero || true)"
