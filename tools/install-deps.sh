#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet.
#   tools/install-deps.sh [build] [test] [bench] [ci]
# "build" is always included. Uses sudo when not run as root.
set -euo pipefail

declare -A sets=(
  [build]="cmake ninja-build g++ nlohmann-json3-dev"
  # locales: the locale sources from which the separator test compiles a
  # decimal-comma locale of its own.
  [test]="libgtest-dev locales"
  [bench]="libbenchmark-dev bc"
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
