#!/usr/bin/env bash
# Builds and runs the benchmarks: the core benchmarks with their ratio table,
# then the throughput of velmora-convert --jsonl on 100,000 mixed lines
# against the JSON library alone echoing the same lines, then the windows'
# start-up against bare windows: Qt here, and Windows under wine where
# build-windows is built.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=ON >/dev/null
cmake --build build-bench >/dev/null
build-bench/bench/velmora_core_bench --benchmark_color=false "$@"

# The same conversion on the software extended backend, for comparison.
cmake -S . -B build-bench-soft -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=ON -DVELMORA_SOFT_EXTENDED=ON >/dev/null
cmake --build build-bench-soft --target velmora_core_bench >/dev/null
echo
echo "software extended backend:"
build-bench-soft/bench/velmora_core_bench --benchmark_color=false \
  --benchmark_filter='Conversion|RaisePower|DecimalLogarithm|NumberFromText_short|NumberToText'

lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
bench/mixed_lines.sh > "$lines"

# The same dBm texts as a column, for the line mode.
column=$(mktemp)
out=$(mktemp)
trap 'rm -f "$lines" "$column" "$out"' EXIT
awk 'BEGIN { srand(2); for (i = 0; i < 100000; i++) printf "%.4f\n", rand() * 400 - 200 }' > "$column"
dbm_requests=$(mktemp)
trap 'rm -f "$lines" "$column" "$out" "$dbm_requests"' EXIT
sed 's/.*/{"dbm_in":"&"}/' "$column" > "$dbm_requests"

source bench/timing.sh
echo
# The output is flushed only before a read that may wait, into a file as
# into a pipe.
for target in "$out" pipe; do
  ours=$(seconds "$lines" "$target" build-bench/cli/velmora-convert --jsonl)
  base=$(seconds "$lines" "$target" build-bench/bench/velmora_jsonl_echo)
  label=$([[ $target == pipe ]] && echo "into a pipe" || echo "into a file")
  printf 'velmora-convert --jsonl, 100000 lines %s: %.0f lines/s (%.3f s); JSON echo baseline %.0f lines/s; time ratio %.2f\n' \
    "$label" "$(echo "100000 / $ours" | bc -l)" "$ours" "$(echo "100000 / $base" | bc -l)" \
    "$(ratio "$ours" "$base")"
  [[ $target == pipe ]] && printf '  speed into a pipe / into a file: %.2f\n' "$(ratio "$to_file" "$ours")"
  to_file=$ours
done
count=$(wc -l < "$column")
line_mode=$(seconds "$column" pipe build-bench/cli/velmora-convert --dbm -)
jsonl=$(seconds "$dbm_requests" pipe build-bench/cli/velmora-convert --jsonl)
printf 'line mode --dbm -, %d dBm lines into a pipe: %.3f s; --jsonl on the same texts %.3f s; speed ratio %.2f\n' \
  "$count" "$line_mode" "$jsonl" "$(ratio "$jsonl" "$line_mode")"
bench/elementary.sh
bench/convert_memory.sh
bench/window_startup.sh
bench/windows_startup.sh
bench/window_long_text.sh
bench/accessible_text.sh
if [[ -f build-wasm/web/velmora.html ]]; then bench/page.sh; fi
bench/window_soak.sh
