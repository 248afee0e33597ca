#!/usr/bin/env bash
# What a screen reader's questions about a field's text cost as the text
# grows: the median time of a character, word, sentence and line question
# and of an attribute-run question, at the middle and at the end of the
# dBm input holding "37", 100 kB, 1 MB and 10 MB, over AT-SPI, with the
# ratio to "37" (the D-Bus round trip is in every figure).
#   bench/accessible_text.sh [PROGRAM]   (default build-bench/ui/velmora;
#   build-bench/ must be built, bench/run.sh does it)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build-bench/ui/velmora}
source bench/under_xvfb.sh "$0" "$@"
trap 'rm -rf "$runtime"' EXIT
exec dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 /usr/bin/python3 bench/accessible_text.py "$1"
  kill $! 2>/dev/null' bash "$program"
