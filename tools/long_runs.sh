#!/usr/bin/env bash
# Long checks of the arithmetic, with a fresh seed (not part of the tests):
#   tools/long_runs.sh [CASES] [SEED]
# - the software extended arithmetic against this machine's x87 unit, bit for
#   bit and flag for flag, CASES per operation (default 10 million);
# - the elementary steps against a 320-bit MPFR reference, CASES / 10 per test.
# Needs a build with tests (tools/test.sh or tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-10000000}
seed=${2:-$(date +%s)}
echo "cases: $cases, seed: $seed"
VELMORA_DIFFERENTIAL_CASES=$cases VELMORA_DIFFERENTIAL_SEED=$seed \
  build/tests/velmora_core_tests --gtest_filter='*SoftExtendedAgainstUnit*'
VELMORA_ELEMENTARY_CASES=$((cases / 10)) VELMORA_ELEMENTARY_SEED=$seed \
  build/tests/velmora_elementary_tests --gtest_filter='*CorrectlyRounded*'
