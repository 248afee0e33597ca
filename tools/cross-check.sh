#!/usr/bin/env bash
# Builds the conversion core, velmora-convert and the core tests for another
# machine, runs the tests there, and checks that the tool writes the same
# bytes as on this machine:
#   tools/cross-check.sh TARGET [--install | --prepare]
# TARGET is aarch64, i386, windows or wasm. --install only installs the
# packages; --prepare installs them and builds the libraries the target needs
# (for Windows and wasm, GoogleTest), so that CI can build those while other
# work waits.
# Output in build-TARGET/ (the tool at build-TARGET/cli/velmora-convert, .exe
# for Windows; for Windows also the window, build-windows/win32/velmora.exe,
# and its installer, build-windows/velmora-VERSION-x64.msi, both tried under
# wine; for wasm the tool is build-wasm/cli/velmora-convert.js with its .wasm,
# run under node, and compared with the native software backend,
# build-core-soft). aarch64 runs under qemu-user, Windows under wine, i386 on this
# machine itself where its kernel runs 32-bit programs and under qemu-user
# where it does not. What is missing comes from Debian: the cross toolchains
# and foreign-architecture libraries as packages; for Windows, GoogleTest is
# built with mingw-w64 from Debian's sources and kept under build-windows/deps
# for the next run. The native side is build-core/ (no Qt). The elementary
# steps are compared bit for bit with this machine's on random arguments and
# the hardest roundings the tests pin; where the target has MPFR (aarch64,
# i386) its own tests also compare them with it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
target=${1:-}
stage=${2:-all}
case "$target" in
  aarch64 | i386 | windows | wasm) ;;
  *) echo "usage: tools/cross-check.sh aarch64|i386|windows|wasm [--install | --prepare]" >&2; exit 64 ;;
esac
case "$stage" in
  all | --install | --prepare) ;;
  *) echo "cross-check: unknown stage '$stage'" >&2; exit 64 ;;
esac
build=$root/build-$target
native=$root/build-core
filter=()

# BUILD TARGET [SETTING...]: GoogleTest for the target (Windows, wasm) in
# BUILD/deps/prefix, once.
target_dependencies() {
  local deps=$1/deps target=$2
  local prefix=$deps/prefix
  shift 2
  if [[ ! -f $deps/googletest.done ]]; then
    cmake -S /usr/src/googletest -B "$deps/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/tools/toolchains/$target.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_GMOCK=OFF "$@" >/dev/null
    cmake --build "$deps/googletest"
    cmake --install "$deps/googletest" >/dev/null
    touch "$deps/googletest.done"
  fi
  # nlohmann/json is headers only: the system's copy serves, seen from the prefix.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

tools/install-deps.sh --core test "cross-$target"
case "$target" in
  aarch64)
    tool=$build/cli/velmora-convert
    run=(qemu-aarch64)
    ;;
  i386)
    tool=$build/cli/velmora-convert
    run=()
    # A kernel built without 32-bit support refuses the program outright.
    # The emulator's x87 is then no reference for the software arithmetic (its
    # flags differ from the hardware's): those comparisons run natively only.
    if ! /usr/lib/i386-linux-gnu/ld-linux.so.2 --version >/dev/null 2>&1; then
      echo "This kernel does not run 32-bit programs: i386 runs under qemu-i386"
      run=(qemu-i386)
      filter=(--gtest_filter=-*SoftExtendedAgainstUnit*)
    fi
    ;;
  windows)
    if [[ $stage == --install ]]; then exit 0; fi
    mkdir -p "$build"
    export WINEPREFIX=$build/wine WINEDEBUG=-all
    target_dependencies "$build" windows
    tool=$build/cli/velmora-convert.exe
    run=(wine)
    ;;
  wasm)
    if [[ $stage == --install ]]; then exit 0; fi
    # emscripten's tools find their node modules (acorn) among Debian's.
    export NODE_PATH=/usr/share/nodejs
    target_dependencies "$build" wasm -Dgtest_disable_pthreads=ON
    tool=$build/cli/velmora-convert.js
    run=(node)
    # The comparisons are with the same backend on this machine.
    native=$root/build-core-soft
    ;;
esac
if [[ $stage != all ]]; then exit 0; fi

echo "== native x86-64 core (no Qt) in $(basename "$native")"
native_options=()
if [[ $target == wasm ]]; then native_options=(-DVELMORA_SOFT_EXTENDED=ON); fi
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WINDOW=OFF -DVELMORA_BUILD_TESTS=ON \
  "${native_options[@]}" >/dev/null
cmake --build "$native"

target_options=()
if [[ $target == windows || $target == wasm ]]; then
  echo "== the window's logo and icon, rendered on this machine in build-host-tools"
  cmake -S . -B "$root/build-host-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_WINDOW=OFF -DVELMORA_PICTURES=ON >/dev/null
  cmake --build "$root/build-host-tools" --target velmora_cross_pictures
fi
if [[ $target == windows ]]; then
  # The bench folder gives a Windows build the bare windows of bench/windows_startup.sh.
  # MPFR is not built for Windows: the steps are compared with this machine's.
  target_options=(-DVELMORA_WINDOWS_PICTURES="$root/build-host-tools/pictures/pixels" -DVELMORA_BUILD_BENCH=ON
    -DVELMORA_TEST_REFERENCE=OFF)
fi
if [[ $target == wasm ]]; then
  # No MPFR for the target (its steps are compared with this machine's); no
  # stack protector (the target's libc has none to link).
  target_options=(-DVELMORA_TEST_REFERENCE=OFF -DVELMORA_HARDEN=OFF
    -DVELMORA_PAGE_PICTURES="$root/build-host-tools/pictures/pixels")
fi

echo "== $target in build-$target"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WINDOW=OFF -DVELMORA_BUILD_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/toolchains/$target.cmake" "${target_options[@]}"
cmake --build "$build"

# The programs carry and load no multi-precision library (the tests alone use MPFR).
suffix=""
if [[ $target == windows ]]; then suffix=.exe; fi
if [[ $target == wasm ]]; then suffix=.js; fi
programs=("$build/cli/velmora-convert$suffix")
if [[ $target == windows ]]; then programs+=("$build/win32/velmora.exe"); fi
if [[ $target != wasm ]]; then  # a module imports no shared library at all
  tools/check-no-multiprecision.sh "$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")" \
    "$(sed -n 's/^CMAKE_NM:FILEPATH=//p' "$build/CMakeCache.txt")" "${programs[@]}"
fi

declare -A times
# KEY COMMAND...: runs a test program whole and keeps its seconds under KEY.
run_timed() {
  local key=$1 start end
  shift
  start=$(date +%s.%N)
  "$@" --gtest_brief=1
  end=$(date +%s.%N)
  times[$key]=$(echo "$end - $start" | bc)
}
suites=(velmora_core_tests velmora_elementary_tests)
if [[ $target == windows || $target == wasm ]]; then suites=(velmora_core_tests); fi
for tests in "${suites[@]}"; do
  echo "-- $tests: $target"
  # The sweeps of the elementary steps run whole natively (in CI on both
  # backends); here a share of them (VELMORA_ELEMENTARY_CASES, by default
  # each kind of argument 2,000 times), beside the comparison bit for bit below.
  VELMORA_ELEMENTARY_CASES=${VELMORA_ELEMENTARY_CASES:-2000} run_timed "${target}_$tests" "${run[@]}" "$build/tests/$tests$suffix" "${filter[@]}"
done

if [[ $target == wasm ]]; then
  # The page in a real browser, with its test's packages from their lock file.
  echo "-- the page in chromium"
  if ! command -v npm >/dev/null; then tools/install-deps.sh --core cross-wasm-npm; fi
  (cd web/test && npm ci --no-audit --no-fund)
  node web/test/page_test.mjs "$build/web/velmora.html" web/test/reference
  echo "the page: $(stat -c %s "$build/web/velmora.html") bytes, $(gzip -9c "$build/web/velmora.html" | wc -c) gzipped"
fi

if [[ $target == windows ]]; then
  # The window on Windows' own controls, under wine on a private display.
  # The prefix's wine server, started by the tests above without a display,
  # ends first: the next one starts its desktop on this display.
  echo "-- velmora_win32_tests: windows"
  wineserver -k || true
  wineserver -w
  xvfb-run -a -s "-screen 0 1024x768x24" wine "$build/tests/win32/velmora_win32_tests.exe" --gtest_brief=1
  window_bytes=$(stat -c %s "$build/win32/velmora.exe")
  echo "velmora.exe: $window_bytes bytes"
  ((window_bytes < 1024 * 1024))  # under 1 MiB
  echo "-- the installer: install, upgrade, uninstall"
  version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  tests/win32/installer_test.sh "$build/velmora-$version-x64.msi" "$build/win32/msi" "$root/packaging/velmora.wxs" \
    "$version"
  echo "-- the installed window with real X input (screenshots in build-windows/artefacts)"
  address=$(sed -n 's/^VELMORA_SITE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
  tests/win32/e2e_wine.sh "$build/velmora-$version-x64.msi" "$address" "$build/artefacts"
fi

echo "== the elementary steps: the same bits and flags on both machines"
arguments=$build/elementary-arguments.txt
sed -n "s/^{'\(.\)', {0x\([0-9A-F]*\), 0x\([0-9A-F]*\)ULL}}.*/\1 \2 \3/p" tests/hard_roundings.inc >"$arguments"
"$native/tests/velmora_elementary_dump" --random 200000 1 >>"$arguments"
sed -i 's/ -> .*//' "$arguments"
"$native/tests/velmora_elementary_dump" <"$arguments" >"$build/elementary-native.out"
"${run[@]}" "$build/tests/velmora_elementary_dump$suffix" <"$arguments" >"$build/elementary-$target.out"
cmp "$build/elementary-native.out" "$build/elementary-$target.out"
echo "elementary steps: $(wc -l <"$arguments") arguments, the same results as on x86-64"

echo "== velmora-convert: the same bytes on both machines"
input=$build/tool-input.jsonl
awk 'BEGIN {
  for (i = -9999; i <= 9999; i += 37) printf "{\"dbm_in\":\"%d.%d\"}\n", i, (i * 7 + 100000) % 1000;
  for (e = -300; e <= 300; e += 3) printf "{\"watt_in\":\"1.%de%d\"}\n", (e + 1000) % 97, e;
  print "{\"dbm_in\":\"37\",\"watt_in\":\"5\"}"
  print "{\"dbm_in\":\"\",\"watt_in\":\"-1\"}"
  print "{\"dbm_in\":\"1e99999\"}"
  print "{\"watt_in\":\"0\"}"
  print "{\"dbm_in\":\"37,3\",\"separator\":\",\"}"
  print "not json"
}' >"$input"
"$native/cli/velmora-convert" --jsonl <"$input" >"$build/tool-native.out"
# 100,000 random dBm and watt texts, a column each, through the line mode.
awk 'BEGIN { srand(7); for (i = 0; i < 100000; i++) printf "%.*f\n", int(rand() * 16), rand() * 19998 - 9999 }' \
  >"$build/dbm-texts.txt"
awk 'BEGIN { srand(8); for (i = 0; i < 100000; i++) printf "%.*g\n", 1 + int(rand() * 17), exp((rand() * 2 - 1) * 700) }' \
  >"$build/watt-texts.txt"
declare -A native_status
for mode in dbm watts; do
  native_status[$mode]=0
  "$native/cli/velmora-convert" "--$mode" - <"$build/${mode%s}-texts.txt" >"$build/texts-native-$mode.out" 2>/dev/null ||
    native_status[$mode]=$?
done
# TOOL NAME: the tool's bytes against the native tool's on the lines above.
compare_tool() {
  local tool=$1 name=$2 mode status
  "${run[@]}" "$tool" --jsonl <"$input" >"$build/tool-$name.out"
  cmp "$build/tool-native.out" "$build/tool-$name.out"
  printf '%s\n' 37 -30 0.5 | "${run[@]}" "$tool" --dbm - >"$build/tool-$name-lines.out"
  printf '%s\n' 37 -30 0.5 | "$native/cli/velmora-convert" --dbm - | cmp - "$build/tool-$name-lines.out"
  echo "$name: $(wc -l <"$input") lines, the same bytes as on x86-64"
  for mode in dbm watts; do
    status=0
    "${run[@]}" "$tool" "--$mode" - <"$build/${mode%s}-texts.txt" >"$build/texts-$name-$mode.out" 2>/dev/null || status=$?
    cmp "$build/texts-native-$mode.out" "$build/texts-$name-$mode.out"
    [[ $status == "${native_status[$mode]}" ]]
  done
  echo "$name: 100000 random dBm and 100000 watt texts, the same bytes as on x86-64"
}
compare_tool "$tool" "$target"
if [[ $target == wasm ]]; then
  # The page's copy of the core, made for size, gives the same bytes too.
  compare_tool "$build/web/velmora_page_convert.js" wasm-page
fi
if [[ $target == windows ]]; then
  # The separator of the regional settings (wine takes them from LC_ALL).
  [[ $(LC_ALL=de_DE.UTF-8 wine "$tool" --dbm 37,3) == "Dbw: 5,37031796370252" ]]
  echo "velmora-convert: the regional decimal comma under de-DE"
fi

echo "== times (seconds, $target)"
for tests in "${suites[@]}"; do printf '%-26s %7.2f\n' "$tests" "${times[${target}_$tests]}"; done
echo "cross-check $target: passed"
