#!/usr/bin/env bash
# Runs a command on a desktop as users have it: a fresh Xvfb, optionally a
# window manager, a screen density, a scale factor and a palette.
#   desktop_session.sh [--screen WxH] [--wm openbox|xfwm4|metacity] [--dpi N] [--scale F]
#                      [--palette light|dark|high-contrast] -- COMMAND...
# The command sees DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and the Qt
# settings; the palettes come from qt6ct ("dark" is its "darker" scheme).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wm="" dpi="" scale="" palette=light screen=1024x768
while [[ $# -gt 0 ]]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --palette) palette=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "desktop_session: unknown option $1" >&2; exit 64 ;;
  esac
done
[[ $# -gt 0 ]] || { echo "desktop_session: no command" >&2; exit 64; }

if [[ -z "${VELMORA_DESKTOP_DISPLAY:-}" ]]; then
  # -noreset keeps the X resources (Xft.dpi) when the last client leaves.
  exec xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" env VELMORA_DESKTOP_DISPLAY=1 \
    "$0" --screen "$screen" ${wm:+--wm "$wm"} ${dpi:+--dpi "$dpi"} ${scale:+--scale "$scale"} --palette "$palette" -- "$@"
fi

home=$(mktemp -d)
chmod 700 "$home"
wm_pid=""
cleanup() { [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
export XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/config HOME=$home
mkdir -p "$XDG_CONFIG_HOME"

if [[ -n $dpi ]]; then
  echo "Xft.dpi: $dpi" | xrdb -merge
fi
unset QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM
[[ -n $scale ]] && export QT_SCALE_FACTOR=$scale

case $palette in
  light) ;;
  dark) scheme=/usr/share/qt6ct/colors/darker.conf ;;
  high-contrast) scheme=$here/palettes/high-contrast.conf ;;
  *) echo "desktop_session: unknown palette $palette" >&2; exit 64 ;;
esac
if [[ $palette != light ]]; then
  mkdir -p "$XDG_CONFIG_HOME/qt6ct"
  printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$scheme" \
    > "$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
  export QT_QPA_PLATFORMTHEME=qt6ct
fi

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
case $wm in
  "") ;;
  openbox) openbox --sm-disable >/dev/null 2>&1 & wm_pid=$! ;;
  # xfwm4 keeps its settings in xfconf, which it reaches over a session bus
  # (without one it exits at once): a private bus of its own.
  xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & wm_pid=$! ;;
  metacity) metacity --no-composite --sm-disable >/dev/null 2>&1 & wm_pid=$! ;;
  *) echo "desktop_session: unknown window manager $wm" >&2; exit 64 ;;
esac
if [[ -n $wm ]]; then
  for _ in $(seq 100); do wm_ready && break; sleep 0.1; done
  wm_ready || { echo "desktop_session: $wm did not start" >&2; exit 1; }
fi
"$@"
