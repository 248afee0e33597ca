#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet.
#   tools/install-deps.sh [--core] [build] [test] [bench] [ci] [format] [screenshot] [package] [validate] [root]
#                         [cross-aarch64] [cross-i386] [cross-windows]
# "build" is always included. With --core, only what the conversion core,
# velmora-convert and their tests need (no Qt, no desktop). A package named
# with an architecture (libgmp-dev:arm64) first adds that architecture to
# dpkg's foreign ones. Uses sudo when not run as root.
set -euo pipefail

declare -A sets=(
  [core]="cmake ninja-build pkgconf g++ nlohmann-json3-dev"
  # MPFR is the tests' reference for the arithmetic (found through
  # pkg-config); man-db reads the manual pages for warnings.
  [core-test]="libgtest-dev libmpfr-dev libgmp-dev man-db"
  # The window's fonts: metric-compatible substitutes and a CJK font.
  # qt6-svg-dev renders the logo at build time; the program does not use it.
  [build]="qt6-base-dev qt6-svg-dev fonts-liberation2 fonts-wqy-microhei"
  # locales: the locale sources from which the separator tests compile a
  # decimal-comma locale of their own; X tools for the tests of the real
  # window; the desktops it is tried on (window managers, qt6ct's palettes,
  # xrdb for the screen density, weston for Wayland); the accessibility bus
  # and its Python client; a screen reader with its speech (libao, which
  # speech-dispatcher's plugins bring, has a null device).
  [test]="locales xvfb xauth xdotool x11-utils x11-xserver-utils xclip openbox xfwm4 qt6ct weston qt6-wayland at-spi2-core dbus-daemon python3 python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng"
  # bench/elementary.sh builds the evaluation before its own, with MPFR.
  [bench]="libbenchmark-dev libmpfr-dev libgmp-dev bc xvfb xauth libxcb1-dev libxcb-damage0-dev xdotool openbox x11-xserver-utils xclip"
  [screenshot]="xvfb xauth xdotool imagemagick"
  # dpkg-shlibdeps finds the shared libraries the package depends on.
  [package]="dpkg-dev file"
  [validate]="desktop-file-utils appstream lintian"
  # tools/minimal-root.sh and its test.
  [root]="debootstrap"
  # The fuzz target needs clang and its libFuzzer runtime.
  [ci]="clang libclang-rt-14-dev"
  # tools/check-format.sh: the house style of the C++ sources.
  [format]="clang-format"
  # tools/cross-check.sh: cross compilers, the target's libraries through
  # multiarch and an emulator (MPFR there is the tests' reference); for
  # Windows wine, GoogleTest's sources, Qt to render the window's logo and
  # icon on this machine, a display, a window manager, X input and screenshots
  # for the window's tests, the fonts wine gives its faces, and wixl for its
  # installer.
  [cross-aarch64]="g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64 libgtest-dev:arm64"
  [cross-i386]="g++-i686-linux-gnu qemu-user libmpfr-dev:i386 libgmp-dev:i386 libgtest-dev:i386 libstdc++6:i386"
  # WebAssembly: emscripten (which brings node), GoogleTest's sources, Qt to
  # render the logo on this machine, WebP's and WOFF2's tools and esbuild to
  # write its pictures, font and script into the page, and for the page's
  # tests a browser and the fonts the page names.
  [cross-wasm]="emscripten nodejs googletest qt6-base-dev qt6-svg-dev webp woff2 esbuild chromium fonts-liberation2"
  # npm, where node came without it (Debian's nodejs).
  [cross-wasm-npm]="npm"
  [cross-windows]="g++-mingw-w64-x86-64-posix wine wine64 googletest qt6-base-dev qt6-svg-dev xvfb xauth wixl msitools openbox xdotool x11-utils xclip imagemagick fonts-liberation2 fonts-wqy-microhei"
)

core=false
if [[ "${1:-}" == --core ]]; then
  core=true
  shift
fi
wanted="${sets[core]}"
for set in "$@"; do
  [[ -n "${sets[$set]+x}" && "$set" != core* ]] || { echo "install-deps: unknown set '$set'" >&2; exit 64; }
  if [[ "$set" == test ]]; then wanted+=" ${sets[core-test]}"; fi
  if ! $core || [[ "$set" == cross-* ]]; then wanted+=" ${sets[$set]}"; fi
done
if ! $core; then wanted+=" ${sets[build]}"; fi

missing=()
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
for package in "${missing[@]}"; do
  if [[ "$package" == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${package#*:}"; then
    "${sudo[@]}" dpkg --add-architecture "${package#*:}"
  fi
done
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "${missing[@]}"
