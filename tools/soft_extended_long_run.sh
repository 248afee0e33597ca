#!/usr/bin/env bash
# A long differential run of the software extended arithmetic against this
# machine's x87 unit: CASES per operation (default 10 million) with a fresh
# seed. Needs a build with tests (tools/test.sh or tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-10000000}
seed=${2:-$(date +%s)}
echo "cases per operation: $cases, seed: $seed"
VELMORA_DIFFERENTIAL_CASES=$cases VELMORA_DIFFERENTIAL_SEED=$seed \
  build/tests/velmora_core_tests --gtest_filter='*SoftExtendedAgainstUnit*'
