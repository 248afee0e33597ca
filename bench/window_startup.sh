#!/usr/bin/env bash
# Start-up time (start to window mapped) and resident memory one second after,
# for the Velmora window and for a bare Qt window with one line edit, run
# alternately under one Xvfb; medians of the runs and their ratios.
#   bench/window_startup.sh [RUNS]   (default 9; build-bench/ must be built,
#   bench/run.sh does it)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
if [[ -z "${VELMORA_UNDER_XVFB:-}" ]]; then
  VELMORA_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime LC_ALL=C
timer=build-bench/bench/velmora_map_timer
ours=() ; bare=()
for _ in $(seq "$runs"); do
  ours+=("$("$timer" build-bench/ui/velmora)")
  bare+=("$("$timer" build-bench/bench/velmora_bare_window)")
done
rm -rf "$runtime"
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms_ours=$(median $(printf '%s\n' "${ours[@]}" | cut -d' ' -f1))
kb_ours=$(median $(printf '%s\n' "${ours[@]}" | cut -d' ' -f2))
ms_bare=$(median $(printf '%s\n' "${bare[@]}" | cut -d' ' -f1))
kb_bare=$(median $(printf '%s\n' "${bare[@]}" | cut -d' ' -f2))
printf '\nwindow start-up, median of %d runs each, alternating:\n' "$runs"
printf '  %-22s %10s %12s\n' "" "to mapped" "RSS after 1 s"
printf '  %-22s %8.1f ms %9d kB\n' "velmora" "$ms_ours" "$kb_ours"
printf '  %-22s %8.1f ms %9d kB\n' "bare Qt window" "$ms_bare" "$kb_bare"
printf '  %-22s %11.2f %12.2f\n' "ratio" "$(echo "$ms_ours / $ms_bare" | bc -l)" \
  "$(echo "$kb_ours / $kb_bare" | bc -l)"
