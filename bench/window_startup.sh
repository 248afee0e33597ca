#!/usr/bin/env bash
# Start-up time (start to window mapped, and to its first paint as XDamage
# reports it), the processor time used by the first paint, and resident memory
# one second after, for the Velmora window and for a bare Qt window with one
# line edit, run alternately under one Xvfb; medians of the runs and their
# ratios. The wall times vary by some tens of percent from run to run on a
# shared machine; the processor time much less.
#   bench/window_startup.sh [RUNS]   (default 31; build-bench/ must be built,
#   bench/run.sh does it)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}
source bench/under_xvfb.sh "$0" "$@"
timer=build-bench/bench/velmora_map_timer
ours=() ; bare=()
for _ in $(seq "$runs"); do
  ours+=("$("$timer" build-bench/ui/velmora)")
  bare+=("$("$timer" build-bench/bench/velmora_bare_window)")
done
rm -rf "$runtime"
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { # the median of field $1 of the runs that follow
  local field=$1
  shift
  median $(printf '%s\n' "$@" | cut -d' ' -f"$field")
}
ratio() { echo "$1 / $2" | bc -l; }
map_ours=$(column 1 "${ours[@]}") paint_ours=$(column 2 "${ours[@]}") kb_ours=$(column 3 "${ours[@]}")
map_bare=$(column 1 "${bare[@]}") paint_bare=$(column 2 "${bare[@]}") kb_bare=$(column 3 "${bare[@]}")
cpu_ours=$(column 4 "${ours[@]}") cpu_bare=$(column 4 "${bare[@]}")
printf '\nwindow start-up, median of %d runs each, alternating:\n' "$runs"
printf '  %-16s %12s %14s %16s %14s\n' "" "to mapped" "to first paint" "CPU by 1st paint" "RSS after 1 s"
printf '  %-16s %9.1f ms %11.1f ms %13.1f ms %11d kB\n' "velmora" "$map_ours" "$paint_ours" "$cpu_ours" "$kb_ours"
printf '  %-16s %9.1f ms %11.1f ms %13.1f ms %11d kB\n' "bare Qt window" "$map_bare" "$paint_bare" "$cpu_bare" "$kb_bare"
printf '  %-16s %12.2f %14.2f %16.2f %14.2f\n' "ratio" "$(ratio "$map_ours" "$map_bare")" \
  "$(ratio "$paint_ours" "$paint_bare")" "$(ratio "$cpu_ours" "$cpu_bare")" "$(ratio "$kb_ours" "$kb_bare")"
