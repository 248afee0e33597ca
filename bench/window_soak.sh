#!/usr/bin/env bash
# Long use of the window with real X input (xdotool, through XTEST) inside
# openbox under Xvfb: conversions with valid input, with input that gives a
# user message and with input that gives the error box, each box dismissed
# with Return as a user would. Reports the resident memory at the start,
# after the warm-up and at the end.
#   bench/window_soak.sh [CONVERSIONS [WARM_UP [PROGRAM]]]   (default 2000,
#   200 and build-bench/ui/velmora, which bench/run.sh builds)
set -euo pipefail
cd "$(dirname "$0")/.."
conversions=${1:-2000}
warm_up=${2:-200}
program=${3:-build-bench/ui/velmora}
if [[ -z "${VELMORA_SOAK_SESSION:-}" ]]; then
  VELMORA_SOAK_SESSION=1 exec tests/ui/desktop_session.sh --wm openbox -- "$0" "$@"
fi

LC_ALL=C "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmora$' | head -n 1)
sleep 1

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
active_is() { # waits until the active window is (or, with "!", is not) the main window
  local want=$1
  for _ in $(seq 500); do
    local active
    active=$(xdotool getactivewindow 2>/dev/null || true)
    if [[ $want == "!" && $active != "$window" ]] || [[ $want == "=" && $active == "$window" ]]; then
      return 0
    fi
    sleep 0.01
  done
  echo "window_soak: the box did not $([[ $want == "!" ]] && echo open || echo close)" >&2
  exit 1
}
# The focus stays in the dBm input (a box gives it back when dismissed).
# Each conversion clears the input with the keyboard, types, and converts
# with Ctrl+Return, or with a click on the convert button where no box opens.
convert_button=(184 156)
xdotool mousemove --window "$window" 143 72 mousedown 1 mouseup 1
convert() { # TEXT BOX: BOX says whether a box opens
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  [[ -n $1 ]] && xdotool type --delay 1 "$1"  # "type" takes every word after it as text
  if [[ $2 == box ]]; then
    xdotool key ctrl+Return
    active_is "!"
    xdotool key Return
    active_is "="
  else
    # (mousedown and mouseup: "click" waits 100 ms after the press)
    xdotool mousemove --window "$window" "${convert_button[@]}" mousedown 1 mouseup 1
  fi
}

start=$(rss)
for ((i = 1; i <= conversions; i++)); do
  case $((i % 4)) in
    0) convert 37 none ;;             # a result
    1) convert "" box ;;              # "input required"
    2) convert 1- box ;;              # the error box: not a number
    3) convert 10000 box ;;           # above the maximum
  esac
  [[ $i -eq $warm_up ]] && warmed=$(rss)
done
end=$(rss)
printf '\nwindow memory over %d conversions (3 in 4 with a box):\n' "$conversions"
printf '  resident at start          %8d kB\n' "$start"
printf '  after %5d conversions     %8d kB\n' "$warm_up" "$warmed"
printf '  after %5d conversions     %8d kB\n' "$conversions" "$end"
printf '  growth after the warm-up   %8d kB\n' "$((end - warmed))"
