#!/usr/bin/env bash
# Long checks of the arithmetic, with a fresh seed (not part of the tests):
#   tools/long_runs.sh [CASES] [SEED] [BUILD...]
# - the software extended arithmetic against this machine's x87 unit, bit for
#   bit and flag for flag, CASES per operation (default 10 million), in the
#   first build;
# - each elementary step, as the conversion calls it, against a 320-bit MPFR
#   reference: 10 × CASES arguments per step (10^8 by default), spread over
#   every exponent, subnormals, the ends of the range and arguments aimed at
#   rounding boundaries, in every build given (default: build, the x87
#   backend; add a build with -DVELMORA_SOFT_EXTENDED=ON for the software
#   one), on every core.
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-10000000}
seed=${2:-$(date +%s)}
builds=("${@:3}")
[[ ${#builds[@]} -eq 0 ]] && builds=(build)
echo "cases: $cases, seed: $seed, builds: ${builds[*]}"
VELMORA_DIFFERENTIAL_CASES=$cases VELMORA_DIFFERENTIAL_SEED=$seed \
  "${builds[0]}/tests/velmora_core_tests" --gtest_filter='*SoftExtendedAgainstUnit*' --gtest_brief=1

# The sweep has at most five kinds of argument per step: each gets a fourth
# of the step's cases, so that every step has at least 10 × CASES.
per_kind=$((cases * 10 / 4))
shards=$(nproc)
for build in "${builds[@]}"; do
  echo "== elementary steps in $build: $per_kind arguments per kind, $shards shards"
  start=$SECONDS
  pids=()
  for ((shard = 0; shard < shards; ++shard)); do
    VELMORA_ELEMENTARY_CASES=$((per_kind / shards)) VELMORA_ELEMENTARY_SEED=$((seed + shard)) \
      "$build/tests/velmora_elementary_tests" --gtest_brief=1 \
      --gtest_filter='*/Sweep.*/Ln*:*/Sweep.*/Lg*:*/Sweep.*/Power*' &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  echo "elementary steps in $build: passed in $((SECONDS - start)) s"
done
