#!/usr/bin/env bash
# Takes the README's screenshots: the window under Xvfb after "37" dBm and
# "5" W have been typed and converted, under the default light palette
# (docs/velmora.png) and under qt6ct's dark "darker" scheme
# (docs/velmora-dark.png).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${VELMORA_SCREENSHOT:-}" ]]; then
  tools/install-deps.sh screenshot test
  [[ -x build/ui/velmora ]] || tools/build.sh
  for palette in light dark; do
    out=docs/velmora.png
    [[ $palette == dark ]] && out=docs/velmora-dark.png
    VELMORA_SCREENSHOT=$out tests/ui/desktop_session.sh --palette "$palette" -- "$0"
  done
  exit 0
fi
source tools/x11-window.sh
start_velmora_window build/ui/velmora
sleep 0.5
xdotool mousemove --window "$wid" 140 72 click 1 type --delay 30 37
xdotool mousemove --window "$wid" 140 112 click 1 type --delay 30 5
xdotool mousemove --window "$wid" 184 156 click 1
xdotool mousemove --window "$wid" 200 140
sleep 0.5
import -window "$wid" "$VELMORA_SCREENSHOT"
echo "wrote $VELMORA_SCREENSHOT"
