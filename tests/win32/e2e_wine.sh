#!/usr/bin/env bash
# The Windows window as a user meets it, under wine with real X input
# (Xvfb, openbox, xdotool): the installer puts it in place, the installed
# velmora.exe takes typed digits, converts on Ctrl+Return, gives the result
# back through the clipboard (Ctrl+Insert), shows its box captioned
# "Velmora" and closes it on Return with the keyboard back in its field,
# hands the site address to the desktop (a stand-in xdg-open) on a click on
# the link, keeps its client area at
# 491 × 220 at 96 dpi and 737 × 330 at 144 dpi; screenshots of the window and
# of a box go to ARTEFACTS, and the window's client area (at 96 and 144 dpi)
# and the box with its Chinese text are compared with the references taken
# under wine in tests/win32/reference (same size; at most allowed_pixels
# differ, where the caret blinks or a glyph is rasterised otherwise).
# Uninstalling leaves no file.
#   tests/win32/e2e_wine.sh MSI ADDRESS ARTEFACTS [--update-reference]
# --update-reference writes the references from this run instead.
set -euo pipefail
msi=$1 address=$2 artefacts=$3 update=${4:-}
mkdir -p "$artefacts"
references=$(cd "$(dirname "$0")" && pwd)/reference
# A caret (1 × 13 pixels, shown or not) and a few glyph edges; an edit moved
# by one pixel changes some 80.
allowed_pixels=40

if [[ -z ${VELMORA_UNDER_XVFB:-} ]]; then
  VELMORA_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

WINEPREFIX=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
stand_in=$(mktemp -d /tmp/velmora-xdg.XXXXXX)
export WINEPREFIX WINEDEBUG=-all PATH="$stand_in:$PATH"
openbox >/dev/null 2>&1 &
wm=$!
trap 'wineserver -k 2>/dev/null || true; kill "$wm" 2>/dev/null || true; rm -rf "$WINEPREFIX" "$stand_in"' EXIT
programs="$WINEPREFIX/drive_c/Program Files/Velmora"

fail() { echo "e2e_wine: $*" >&2; exit 1; }
# A step that fails without a word of its own is named.
set -E
trap 'echo "e2e_wine: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR
# The desktop's opener, as wine finds it: it notes what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$stand_in" >"$stand_in/xdg-open"
chmod +x "$stand_in/xdg-open"

# The text faces of a Windows with East Asian fonts: the window's faces
# linked to a CJK font, the Latin faces to their metric-compatible fonts.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Liberation Sans' \
  /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft Sans Serif' /d 'Liberation Sans' /f >/dev/null
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null
wine msiexec /i "$msi" /qn
[[ -f $programs/velmora.exe ]] || fail "not installed"

# Velmora windows on the screen: the window itself, and a box while one is open.
windows() { xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null || true; }
wait_for_windows() {  # COUNT
  for _ in $(seq 100); do
    [[ $(windows | wc -l) -eq $1 ]] && return 0
    sleep 0.1
  done
  fail "expected $1 Velmora windows, saw $(windows | wc -l)"
}
start_window() {
  wine "$programs/velmora.exe" >/dev/null 2>&1 &
  pid=$!
  wait_for_windows 1
  wid=$(windows | head -n 1)
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    [[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]] && return 0
    sleep 0.1
  done
  fail "the window never became active"
}
# Closes the window as a user does (Alt+F4), which ends the program.
close_window() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key alt+F4
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the program did not end on Alt+F4"
}
client_size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
screenshot() { import -window root "$artefacts/$1"; }
# Compares the X window $1 (a client area) with the reference $2, keeping the
# shot and the difference in ARTEFACTS; --update-reference replaces the
# reference instead.
compare_with_reference() {
  local window=$1 name=$2 shot differing
  shot=$artefacts/$name
  import -window "$window" "$shot"
  if [[ $update != --update-reference ]]; then
    # A window just mapped may still be drawing: taken again until it matches,
    # for a while.
    for _ in $(seq 50); do
      [[ $(identify -format %wx%h "$shot") == $(identify -format %wx%h "$references/$name") ]] &&
        differing=$(compare -metric AE "$references/$name" "$shot" /dev/null 2>&1 || true) &&
        ((differing <= allowed_pixels)) && break
      sleep 0.2
      import -window "$window" "$shot"
    done
  fi
  if [[ $update == --update-reference ]]; then
    convert "$shot" -set comment "Made by tests/win32/e2e_wine.sh --update-reference under wine, Xvfb and openbox" \
      "$references/$name"
    echo "e2e_wine: $references/$name written"
    return 0
  fi
  [[ $(identify -format %wx%h "$shot") == $(identify -format %wx%h "$references/$name") ]] ||
    fail "$name: $(identify -format %wx%h "$shot"), the reference $(identify -format %wx%h "$references/$name")"
  differing=$(compare -metric AE "$references/$name" "$shot" "$artefacts/difference-$name" 2>&1 >/dev/null || true)
  ((differing <= allowed_pixels)) || fail "$name: $differing pixels differ from the reference (at most $allowed_pixels)"
  echo "e2e_wine: $name as the reference but $differing pixels"
}
# The X window of the box: the Velmora window that is not the main one.
box_window() { windows | grep -vx "$wid" | head -n 1; }
# Clicks the point (x, y) of the client area, in the window's pixels.
click_at() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
# A field's text, as the user copies it: the keys KEYS... (Tab into a field
# selects it all), then Ctrl+Insert. The clipboard is emptied first by an
# xclip that holds it until the window takes it (its output goes elsewhere,
# so that a copy that never comes fails instead of waiting for it).
copied_after() {
  local copied=""
  printf '' | xclip -selection clipboard -i >/dev/null 2>&1
  # The window takes the keys in the order they were sent: the copy comes
  # after them.
  xdotool key "$@" ctrl+Insert
  for _ in $(seq 100); do
    copied=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r' || true)
    [[ -n $copied ]] && break
    sleep 0.1
  done
  printf '%s' "$copied"
}
# A huge error message: 2,000 digits pasted with Shift+Insert into the dBm
# input, clicked at the client point X Y. Its box, with the message shortened
# to 1,000 characters, one word, fits the screen; Return closes it.
huge_box_fits() {  # X Y
  printf '%s' "$(printf '7%.0s' $(seq 2000))x" | xclip -selection clipboard -i >/dev/null 2>&1
  click_at "$1" "$2"
  xdotool key shift+Home shift+Insert ctrl+Return
  wait_for_windows 2
  local box width
  box=$(box_window)
  width=$(xwininfo -id "$box" | awk '/Width:/ { print $2 }')
  ((width <= 1024)) || fail "the huge message's box is $width pixels wide on a 1024-pixel screen"
  xdotool key Return
  wait_for_windows 1
  echo "e2e_wine: the huge message's box is $width pixels wide"
}

start_window
[[ $(client_size) == 491x220 ]] || fail "client area at 96 dpi: $(client_size)"
compare_with_reference "$wid" window-96dpi.png
xdotool type --delay 50 37
xdotool key ctrl+Return
copied=$(copied_after Tab)
[[ $copied == 5.01187233627272 ]] || fail "dBm to watts: '$copied'"
screenshot wine-window.png
echo "e2e_wine: 37 typed, Ctrl+Return, 5.01187233627272 copied back"

# Clear, then convert nothing: the box.
click_at 320 156
xdotool key ctrl+Return
wait_for_windows 2
compare_with_reference "$(box_window)" box-96dpi.png
screenshot wine-box.png
xdotool key Return
wait_for_windows 1
echo "e2e_wine: the box captioned Velmora opened and closed on Return"
# The keyboard was in the watt result when the box opened (Tab above).
xdotool type --delay 50 30
copied=$(copied_after shift+Tab Tab)
[[ $copied == 30 ]] || fail "typed after the box: '$copied' in the field the keyboard was in"
echo "e2e_wine: the keyboard back in its field after the box: 30 typed there"
# Ctrl+A selects nothing (the key filter drops Ctrl+letter keys): a digit
# typed after it goes after the text.
copied=$(copied_after End ctrl+a 9 shift+Tab Tab)
[[ $copied == 309 ]] || fail "Ctrl+A, then 9: '$copied'"
echo "e2e_wine: Ctrl+A did nothing: 309"
huge_box_fits 150 72

click_at 420 204
for _ in $(seq 50); do [[ -s $stand_in/opened ]] && break; sleep 0.1; done
grep -q "$address" "$stand_in/opened" 2>/dev/null || fail "the link opened: '$(cat "$stand_in/opened" 2>/dev/null)'"
echo "e2e_wine: the link handed $(head -n 1 "$stand_in/opened") to the desktop"

close_window
wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
wineserver -k || true
wineserver -w
start_window
[[ $(client_size) == 737x330 ]] || fail "client area at 144 dpi: $(client_size)"
compare_with_reference "$wid" window-144dpi.png
screenshot wine-window-144dpi.png
echo "e2e_wine: 737 x 330 at 144 dpi"
huge_box_fits 225 108
close_window

wine msiexec /x "$msi" /qn
[[ ! -e $programs ]] || fail "files left after uninstalling"
echo "e2e_wine: uninstalled, no file left"
