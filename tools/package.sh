#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/.
# Install it with: apt install ./build/velmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh package
tools/build.sh -DVELMORA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
(cd build && cpack -G DEB)
ls build/velmora_*.deb
