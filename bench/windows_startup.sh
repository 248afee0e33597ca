#!/usr/bin/env bash
# Start-up of the Windows window under wine (start to window mapped, to its
# first paint, the processor time by then, resident memory one second after)
# against a bare Win32 window with one edit, run alternately under one Xvfb
# with the wine server kept running between runs; medians and their ratios.
#   bench/windows_startup.sh [RUNS]   (default 15; needs build-windows from
#   tools/cross-check.sh windows and the map timer in build-bench, which
#   bench/run.sh builds)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
windows=$PWD/build-windows
if [[ ! -f $windows/win32/velmora.exe || ! -f $windows/bench/velmora_bare_win32_window.exe ]]; then
  echo "Windows window start-up: skipped, build-windows is not built (tools/cross-check.sh windows)"
  exit 0
fi
source bench/under_xvfb.sh "$0" "$@"
export WINEPREFIX=$windows/wine WINEDEBUG=-all
# A server left from another display would put the windows there.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$runtime"' EXIT
timer=build-bench/bench/velmora_map_timer
ours_exe=$windows/win32/velmora.exe bare_exe=$windows/bench/velmora_bare_win32_window.exe
# One start of each first: the server and wine's own processes come up.
"$timer" wine "$ours_exe" >/dev/null
"$timer" wine "$bare_exe" >/dev/null
ours=() ; bare=()
for _ in $(seq "$runs"); do
  ours+=("$("$timer" wine "$ours_exe")")
  bare+=("$("$timer" wine "$bare_exe")")
done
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
printf '\nWindows window start-up under wine, warm server, median of %d runs each, alternating:\n' "$runs"
printf '  %-18s %12s %14s %16s %14s\n' "" "to mapped" "to first paint" "CPU by 1st paint" "RSS after 1 s"
printf '  %-18s %9.1f ms %11.1f ms %13.1f ms %11d kB\n' "velmora.exe" "$map_ours" "$paint_ours" "$cpu_ours" "$kb_ours"
printf '  %-18s %9.1f ms %11.1f ms %13.1f ms %11d kB\n' "bare Win32 window" "$map_bare" "$paint_bare" "$cpu_bare" \
  "$kb_bare"
printf '  %-18s %12.2f %14.2f %16.2f %14.2f\n' "ratio" "$(ratio "$map_ours" "$map_bare")" \
  "$(ratio "$paint_ours" "$paint_bare")" "$(ratio "$cpu_ours" "$cpu_bare")" "$(ratio "$kb_ours" "$kb_bare")"
