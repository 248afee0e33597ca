#!/usr/bin/env bash
# Start-up of the Windows window under wine (start to window mapped, to its
# first paint, the processor time by then, resident memory one second after)
# against two bare Win32 windows with one edit: as they come, and with the
# window's manifest (per-monitor DPI awareness, common controls 6, which load
# the platform's control library before the program starts). Run in turn
# under one Xvfb with the wine server kept running between runs; medians and
# the window's ratios to each.
#   bench/windows_startup.sh [RUNS]   (default 15; needs build-windows from
#   tools/cross-check.sh windows and the map timer in build-bench, which
#   bench/run.sh builds)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
windows=$PWD/build-windows
programs=("$windows/win32/velmora.exe" "$windows/bench/velmora_bare_win32_window.exe"
  "$windows/bench/velmora_bare_win32_manifest.exe")
names=("velmora.exe" "bare Win32 window" "bare, with manifest")
ratio_names=("" "ratio to bare" "ratio to bare+manifest")
for program in "${programs[@]}"; do
  if [[ ! -f $program ]]; then
    echo "Windows window start-up: skipped, build-windows is not built (tools/cross-check.sh windows)"
    exit 0
  fi
done
source bench/under_xvfb.sh "$0" "$@"
export WINEPREFIX=$windows/wine WINEDEBUG=-all
# A server left from another display would put the windows there.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$runtime"' EXIT
timer=build-bench/bench/velmora_map_timer
# One start of each first: the server and wine's own processes come up.
for program in "${programs[@]}"; do "$timer" wine "$program" >/dev/null; done
results=("" "" "")
for _ in $(seq "$runs"); do
  for i in "${!programs[@]}"; do results[i]+="$("$timer" wine "${programs[i]}")"$'\n'; done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { # FIELD PROGRAM-INDEX: the median of that field over the runs
  printf '%s' "${results[$2]}" | cut -d' ' -f"$1" | median
}
ratio() { echo "$1 / $2" | bc -l; }
declare -A value
for i in "${!programs[@]}"; do
  for field in 1 2 3 4; do value[$i,$field]=$(column "$field" "$i"); done
done
printf '\nWindows window start-up under wine, warm server, median of %d runs each, in turn:\n' "$runs"
printf '  %-22s %12s %14s %16s %14s\n' "" "to mapped" "to first paint" "CPU by 1st paint" "RSS after 1 s"
for i in "${!programs[@]}"; do
  printf '  %-22s %9.1f ms %11.1f ms %13.1f ms %11d kB\n' "${names[i]}" "${value[$i,1]}" "${value[$i,2]}" \
    "${value[$i,4]}" "${value[$i,3]}"
done
for i in 1 2; do
  printf '  %-22s %12.2f %14.2f %16.2f %14.2f\n' "${ratio_names[i]}" \
    "$(ratio "${value[0,1]}" "${value[$i,1]}")" "$(ratio "${value[0,2]}" "${value[$i,2]}")" \
    "$(ratio "${value[0,4]}" "${value[$i,4]}")" "$(ratio "${value[0,3]}" "${value[$i,3]}")"
done
