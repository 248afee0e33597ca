#!/usr/bin/env bash
# The window heard through a real screen reader: Orca on Xvfb inside openbox,
# in a private D-Bus session with the accessibility bus, speaking through
# speech-dispatcher and espeak-ng into a null audio device. orca_test.py
# drives the window with real keys and reads what Orca says from its debug
# log.
#   orca_test.sh VELMORA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${VELMORA_IN_SESSION:-}" ]]; then
  exec env VELMORA_IN_SESSION=1 "$here/desktop_session.sh" --wm openbox -- dbus-run-session -- "$0" "$@"
fi
for tool in orca speech-dispatcher script; do
  command -v "$tool" >/dev/null || { echo "orca_test: $tool is not installed (tools/install-deps.sh test)" >&2; exit 1; }
done
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null' EXIT
sleep 1

# speech-dispatcher, started by Orca, reads its settings from here: espeak-ng,
# its sound through libao's null device.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
{
  cat /etc/speech-dispatcher/speechd.conf
  echo 'AudioOutputMethod "libao"'
  echo 'DefaultModule espeak-ng'
} >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
echo default_driver=null >"$HOME/.libao"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8
# Debian's own interpreter, which has python3-pyatspi.
/usr/bin/python3 "$here/orca_test.py" "$@"
