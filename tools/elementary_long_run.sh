#!/usr/bin/env bash
# A long run of the elementary steps against the 320-bit MPFR reference:
# CASES per test (default 1 million) with a fresh seed. Needs a build with
# tests (tools/test.sh or tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-1000000}
seed=${2:-$(date +%s)}
echo "cases per test: $cases, seed: $seed"
VELMORA_ELEMENTARY_CASES=$cases VELMORA_ELEMENTARY_SEED=$seed \
  build/tests/velmora_elementary_tests --gtest_filter='*CorrectlyRounded*'
