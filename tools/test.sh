#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
tools/build.sh -DVELMORA_BUILD_TESTS=ON
cd build
ctest --output-on-failure -j "$(nproc)"
