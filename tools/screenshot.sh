#!/usr/bin/env bash
# Takes the README's screenshot: the window under Xvfb after "37" dBm and "5" W
# have been typed and converted. Writes docs/velmora.png.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${VELMORA_UNDER_XVFB:-}" ]]; then
  tools/install-deps.sh screenshot
  [[ -x build/ui/velmora ]] || tools/build.sh
  VELMORA_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
source tools/x11-window.sh
start_velmora_window build/ui/velmora
sleep 0.5
xdotool mousemove --window "$wid" 140 72 click 1 type --delay 30 37
xdotool mousemove --window "$wid" 140 112 click 1 type --delay 30 5
xdotool mousemove --window "$wid" 184 156 click 1
xdotool mousemove --window "$wid" 200 140
sleep 0.5
import -window "$wid" docs/velmora.png
echo "wrote docs/velmora.png"
