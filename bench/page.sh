#!/usr/bin/env bash
# The page's figures (benchmarks, not tests): its size gzipped, its start
# against a bare page and its Ctrl+Enter in chromium (bench/page.mjs), and
# velmora-convert --jsonl under node against the native software backend on
# the same 100,000 mixed lines. Needs build-wasm (tools/cross-check.sh wasm).
set -euo pipefail
cd "$(dirname "$0")/.."
page=build-wasm/web/velmora.html
[[ -f $page ]] || { echo "page: no $page (tools/cross-check.sh wasm builds it)" >&2; exit 1; }
echo "the page: $(stat -c %s "$page") bytes, $(gzip -9c "$page" | wc -c) gzipped"
(cd web/test && npm ci --no-audit --no-fund >/dev/null)
node bench/page.mjs "$page" 15

source bench/timing.sh
lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
bench/mixed_lines.sh >"$lines"
wasm=$(seconds "$lines" pipe node build-wasm/cli/velmora-convert.js --jsonl)
native=$(seconds "$lines" pipe build-core-soft/cli/velmora-convert --jsonl)
printf 'velmora-convert --jsonl, 100000 lines: node %.0f lines/s, native software backend %.0f lines/s; time ratio %.2f\n' \
  "$(echo "100000 / $wasm" | bc -l)" "$(echo "100000 / $native" | bc -l)" "$(ratio "$wasm" "$native")"
