#!/usr/bin/env bash
# The window with a huge text, as a user who pastes the wrong clipboard has
# it: for 1 MB and 10 MB, the text is pasted with a real Shift+Insert into the
# dBm input; then, under X pings every 0.2 s (_NET_WM_PING), the time until
# the program answers again, the longest and median ping wait and the CPU
# used while the text merely sits there for 5 s (from 1 s after the paste),
# the time until the program answers again after a typed digit and after a
# Backspace, the time from Ctrl+Return
# to the error box, and the ping waits inside the box.
#   bench/window_long_text.sh [PROGRAM]   (default build-bench/ui/velmora;
#   build-bench/ must be built, bench/run.sh does it)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build-bench/ui/velmora}
source bench/under_xvfb.sh "$0" "$@"
ping_timer=build-bench/bench/velmora_ping_timer

"$program" &
pid=$!
clipboard=""  # the xclip that serves the clipboard
trap 'kill "$pid" $clipboard 2>/dev/null; rm -rf "$runtime"' EXIT
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmora$' | head -n 1)
sleep 1

now_ms() { date +%s%3N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
visible_windows() { xdotool search --onlyvisible --pid "$pid" --name '^Velmora$' 2>/dev/null | wc -l; }
field=(143 72) clear_button=(320 156)

offer_clipboard() {  # FILE: its bytes become the clipboard, served until the next offer
  [[ -n $clipboard ]] && kill "$clipboard" 2>/dev/null
  # -quiet keeps xclip in the foreground, so that it is ours to end.
  xclip -selection clipboard -i -quiet "$1" >/dev/null 2>&1 &
  clipboard=$!
  until xclip -selection clipboard -o -target TARGETS >/dev/null 2>&1; do sleep 0.05; done
}

answer_after() {  # the milliseconds from a key until the program answers a ping again
  local start
  start=$(now_ms)
  xdotool key "$1"
  "$ping_timer" "$window" 0.01 >/dev/null
  echo $(($(now_ms) - start))
}

printf '\n%-7s %10s %16s %16s %8s %8s %10s %10s %16s\n' "text" "paste" "ping longest" "ping median" "CPU" "digit" "Backspace" \
  "to box" "box ping longest"
# For scale: the same keys in an empty field (the tools' own start-up is in every figure).
xdotool mousemove --window "$window" "${field[@]}" mousedown 1 mouseup 1
printf '%-7s %10s %16s %16s %8s %5d ms %7d ms\n' "empty" "" "" "" "" "$(answer_after 5)" "$(answer_after BackSpace)"
for megabytes in 1 10; do
  bytes=$((megabytes * 1000000))
  # Not a number: the conversion ends in the error box.
  { head -c $((bytes - 1)) /dev/zero | tr '\0' 1; printf -- -; } >"$runtime/clip"
  offer_clipboard "$runtime/clip"
  xdotool mousemove --window "$window" "${clear_button[@]}" mousedown 1 mouseup 1
  xdotool mousemove --window "$window" "${field[@]}" mousedown 1 mouseup 1
  start=$(now_ms)
  xdotool key shift+Insert
  "$ping_timer" "$window" 0.01 >/dev/null  # returns once a ping is answered
  paste=$(($(now_ms) - start))
  sleep 1  # what the paste leaves to do settles; then the text merely sits there
  ticks=$(cpu_ticks)
  read -r longest median _ < <("$ping_timer" "$window" 5)
  cpu=$(echo "($(cpu_ticks) - $ticks) / $(getconf CLK_TCK) / 5 * 100" | bc -l)
  digit=$(answer_after 5)
  backspace=$(answer_after BackSpace)
  start=$(now_ms)
  xdotool key ctrl+Return
  until [[ $(visible_windows) -ge 2 ]]; do sleep 0.01; done
  to_box=$(($(now_ms) - start))
  box=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmora$' | grep -v "^$window$" | head -n 1)
  read -r box_longest _ _ < <("$ping_timer" "$box" 2)
  xdotool key Return
  until [[ $(visible_windows) -le 1 ]]; do sleep 0.01; done
  printf '%-7s %7d ms %13.1f ms %13.1f ms %7.1f%% %5d ms %7d ms %7d ms %13.1f ms\n' "${megabytes} MB" "$paste" \
    "$longest" "$median" "$cpu" "$digit" "$backspace" "$to_box" "$box_longest"
done
