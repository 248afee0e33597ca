#!/usr/bin/env bash
# An accessibility test: the window program on Xvfb inside openbox, in a
# private D-Bus session with the AT-SPI bus, read by one of the Python
# scripts beside this one.
#   atspi_test.sh SCRIPT VELMORA [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${VELMORA_IN_SESSION:-}" ]]; then
  exec env VELMORA_IN_SESSION=1 "$here/desktop_session.sh" --wm openbox -- dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null' EXIT
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C
# Debian's own interpreter, which has python3-pyatspi.
script=$1
shift
/usr/bin/python3 "$here/$script" "$@"
