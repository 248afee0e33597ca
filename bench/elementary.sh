#!/usr/bin/env bash
# The elementary steps on each backend, side by side in one run:
# - a conversion (two rows) on the software backend against the x87 backend,
#   the same build flags;
# - the x87 backend against the build before the project had its own exact
#   evaluation (BASE, by default the last commit whose steps went through
#   MPFR), built here from git in build-bench-before;
# - velmora-convert --jsonl on 100,000 mixed lines, software against x87;
# - how many of 10^6 random conversions need the exact evaluation, and its
#   cost on the hardest roundings the tests pin.
#   bench/elementary.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-de46de5}
tools/install-deps.sh bench
source bench/timing.sh

# DIR SOURCE [CMAKE_SETTING...]: configures and builds the core benchmark.
build_bench() {
  local dir=$1 source=$2
  shift 2
  cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_WINDOW=OFF \
    -DVELMORA_BUILD_BENCH=ON "$@" >/dev/null
  cmake --build "$dir" --target velmora_core_bench velmora-convert >/dev/null
}
build_bench build-bench .
cmake --build build-bench --target velmora_exact_share >/dev/null
build_bench build-bench-soft . -DVELMORA_SOFT_EXTENDED=ON
cmake --build build-bench-soft --target velmora_exact_share >/dev/null
before=$PWD/build-bench-before
if [[ ! -d $before/src ]]; then git worktree add --detach "$before/src" "$base" >/dev/null; fi
trap 'git worktree remove --force "$before/src" >/dev/null 2>&1 || true' EXIT
build_bench "$before/build" "$before/src"

# BINARY: the median time of a two-row conversion over 9 repetitions, in ns.
conversion_ns() {
  "$1" --benchmark_filter='^Conversion_two_rows$' --benchmark_repetitions=9 \
    --benchmark_report_aggregates_only=true 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' |
    awk '$1 == "Conversion_two_rows_median" && $3 == "ns" { print $2 }'
}
# Three rounds taken in turn, so that the machine's drift touches all alike.
declare -A times
for round in 1 2 3; do
  for name in x87 software before; do
    case $name in
      x87) binary=build-bench/bench/velmora_core_bench ;;
      software) binary=build-bench-soft/bench/velmora_core_bench ;;
      before) binary=$before/build/bench/velmora_core_bench ;;
    esac
    times[$name]+="$(conversion_ns "$binary") "
  done
done
median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | sed -n 2p; }
x87=$(median "${times[x87]}") software=$(median "${times[software]}") earlier=$(median "${times[before]}")
printf 'conversion, two rows: x87 %.0f ns, software %.0f ns (ratio %.2f); x87 before (%s) %.0f ns (x87 now / before %.2f)\n' \
  "$x87" "$software" "$(ratio "$software" "$x87")" "$base" "$earlier" "$(ratio "$x87" "$earlier")"

lines=$(mktemp)
trap 'rm -f "$lines"; git worktree remove --force "$before/src" >/dev/null 2>&1 || true' EXIT
bench/mixed_lines.sh >"$lines"
declare -A jsonl
for round in 1 2 3; do
  jsonl[x87]+="$(seconds "$lines" /dev/null build-bench/cli/velmora-convert --jsonl) "
  jsonl[software]+="$(seconds "$lines" /dev/null build-bench-soft/cli/velmora-convert --jsonl) "
done
x87_s=$(median "${jsonl[x87]}") software_s=$(median "${jsonl[software]}")
printf 'velmora-convert --jsonl, 100000 lines: x87 %.0f lines/s, software %.0f lines/s (software / x87 %.2f)\n' \
  "$(echo "100000 / $x87_s" | bc -l)" "$(echo "100000 / $software_s" | bc -l)" "$(ratio "$x87_s" "$software_s")"

echo "x87 backend:"
build-bench/bench/velmora_exact_share
echo "software backend:"
build-bench-soft/bench/velmora_exact_share
