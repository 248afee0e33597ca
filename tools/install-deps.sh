#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet.
#   tools/install-deps.sh [build] [test] [bench] [ci] [screenshot] [package] [validate]
# "build" is always included. Uses sudo when not run as root.
set -euo pipefail

declare -A sets=(
  # The window's fonts: metric-compatible substitutes and a CJK font.
  # MPFR settles the elementary steps' hardest roundings.
  [build]="cmake ninja-build g++ nlohmann-json3-dev libmpfr-dev libgmp-dev qt6-base-dev fonts-liberation2 fonts-wqy-microhei"
  # locales: the locale sources from which the separator test compiles a
  # decimal-comma locale of its own; X tools for the test of the real window.
  [test]="libgtest-dev locales xvfb xauth xdotool x11-utils xclip"
  [bench]="libbenchmark-dev bc xvfb xauth libxcb1-dev"
  [screenshot]="xvfb xauth xdotool imagemagick"
  # dpkg-shlibdeps finds the shared libraries the package depends on.
  [package]="dpkg-dev file"
  [validate]="desktop-file-utils appstream"
  # The fuzz target needs clang and its libFuzzer runtime.
  [ci]="clang libclang-rt-14-dev"
)

wanted="${sets[build]}"
for set in "$@"; do
  [[ -n "${sets[$set]+x}" ]] || { echo "install-deps: unknown set '$set'" >&2; exit 64; }
  wanted+=" ${sets[$set]}"
done

missing=()
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "${missing[@]}"
