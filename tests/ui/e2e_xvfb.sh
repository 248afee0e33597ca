#!/usr/bin/env bash
# The real program on a real X server (Xvfb, xcb platform): it maps a 491 × 220
# window titled "Velmora" with a fixed size, takes "37" from real key events,
# converts on a real click, and shows the result in the watt field, read back
# through the X primary selection as a user selecting it would produce it;
# a pasted megabyte is kept whole and converts to the error box.
# Without any display it says so in one line and exits non-zero.
set -euo pipefail
velmora=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ -z "${VELMORA_UNDER_XVFB:-}" ]]; then
  # No display at all: one line naming the problem, a non-zero exit, no abort.
  set +e
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velmora" 2>&1 >/dev/null)
  status=$?
  set -e
  [[ $status -ne 0 && $status -lt 128 ]] || fail "without a display: exit status $status"
  [[ $(printf '%s\n' "$err" | wc -l) -eq 1 && $err == *"no display"* ]] ||
    fail "without a display: expected one line, got: $err"
  echo "ok: without a display: $err"
  VELMORA_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

source "$(dirname "$0")/../../tools/x11-window.sh"
start_velmora_window "$velmora" || fail "no window titled Velmora was mapped"
info=$(xwininfo -id "$wid")
grep -q 'Width: 491' <<<"$info" || fail "width: $info"
grep -q 'Height: 220' <<<"$info" || fail "height: $info"
grep -q 'Map State: IsViewable' <<<"$info" || fail "not viewable: $info"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q 'minimum size: 491 by 220' <<<"$hints" || fail "minimum size: $hints"
grep -q 'maximum size: 491 by 220' <<<"$hints" || fail "maximum size: $hints"
echo "ok: window $wid mapped, 491 x 220, fixed size"

# Reads a field's text by selecting it with the keyboard (Home, Shift+End),
# which puts it into the X primary selection.
read_field() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  xdotool key Home shift+End
  xclip -o -selection primary 2>/dev/null || true
}
# Waits, for a while, until the field at X Y reads WANT (with --length, holds
# WANT characters); fails with WHAT otherwise.
expect_field() {  # [--length] X Y WANT WHAT
  local length=0 got=""
  if [[ $1 == --length ]]; then length=1; shift; fi
  for _ in $(seq 50); do
    got=$(read_field "$1" "$2")
    if ((length)); then got=${#got}; fi
    [[ $got == "$3" ]] && return 0
    sleep 0.2
  done
  fail "$4 holds '$got'"
}

xdotool mousemove --window "$wid" 140 72 click 1    # into the dBm input
xdotool windowfocus --sync "$wid" || true
xdotool type --delay 40 'a37'                        # "a" is filtered out
xdotool mousemove --window "$wid" 184 156 click 1   # the convert button
expect_field 390 72 5.01187233627272 "the watt result"
expect_field 140 72 37 "the dBm input"
echo "ok: typed 37, clicked convert, read 5.01187233627272"

# Ctrl+V from a real keyboard arrives as character 22 and is dropped.
printf 'abc' | xclip -selection clipboard
xdotool mousemove --window "$wid" 140 112 click 1   # the watt input
xdotool key ctrl+v
xdotool type --delay 40 '2'
xdotool mousemove --window "$wid" 260 112 click 1   # the lower arrow
expect_field 390 112 33.0102999566398 "the dBm result after the lower arrow"
expect_field 140 112 2 "the watt input after Ctrl+V and 2"

echo "ok: Ctrl+V dropped, lower arrow converted 2 W"

# A megabyte pasted with a real Shift+Insert stays whole in the field (read
# back through the primary selection), and converting it ends in the error
# box, which Return dismisses.
{ head -c 999999 /dev/zero | tr '\0' 1; printf -- -; } | xclip -selection clipboard
xdotool mousemove --window "$wid" 140 72 click 1    # the dBm input
xdotool key Home shift+End Delete shift+Insert
expect_field --length 140 72 1000000 "after a 1 MB paste the dBm input"
xdotool key ctrl+Return
windows() { xdotool search --onlyvisible --pid "$pid" --name '^Velmora$' 2>/dev/null | wc -l; }
for _ in $(seq 600); do [[ $(windows) -ge 2 ]] && break; sleep 0.05; done
[[ $(windows) -ge 2 ]] || fail "no error box after converting the pasted megabyte"
xdotool key Return
for _ in $(seq 600); do [[ $(windows) -le 1 ]] && break; sleep 0.05; done
[[ $(windows) -le 1 ]] || fail "the error box stayed after Return"
expect_field --length 140 72 1000000 "after the box the dBm input"
echo "ok: a 1 MB paste kept whole, converted to the error box, dismissed"

# Under a decimal-comma locale (compiled here into a private folder) a
# typed "," is the separator, and the result shows one.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
locales=$(mktemp -d)
if localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >/dev/null 2>&1 ||
   [[ -f $locales/de_DE.UTF-8/LC_NUMERIC ]]; then
  LOCPATH=$locales start_velmora_window "$velmora" de_DE.UTF-8 || fail "no window under de_DE"
  xdotool mousemove --window "$wid" 140 72 click 1
  xdotool windowfocus --sync "$wid" || true
  xdotool type --delay 40 '37,3'
  xdotool mousemove --window "$wid" 184 156 click 1
  expect_field 390 72 5,37031796370252 "de_DE: the watt result"
  expect_field 140 72 37,3 "de_DE: the dBm input"
  echo "ok: de_DE: typed 37,3, read 5,37031796370252"
else
  echo "skipped: de_DE (localedef or the locale source is missing)"
fi
rm -rf "$locales"
