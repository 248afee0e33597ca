#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh -DVELMORA_BUILD_TESTS=OFF
echo "velmora-convert --dbm 37 --watts 5"
exec build/cli/velmora-convert --dbm 37 --watts 5
