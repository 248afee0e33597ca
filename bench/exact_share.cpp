// How often a conversion needs the exact evaluation of an elementary step
// (Ziv's rounds), and what that costs: 10^6 random conversions of dBm and
// watt texts, then the exact evaluation alone on the hardest roundings the
// tests pin.
//   velmora_exact_share [CONVERSIONS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "conversion_command.h"
#include "elementary.h"
#include "field_set.h"
#include "number_text.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// One pinned case: `step` selects the function to time, 'L' for the logarithm and any other letter
// for the power, and `x` is its argument.
struct HardRounding {
  char step;
  ExtendedBits x;
};
constexpr HardRounding kHardRoundings[] = {
#include "hard_roundings.inc"
};

// The floating-point count keeps fractions of a microsecond, which an integer duration would cut
// off.
double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const long conversions = argc > 1 ? std::atol(argv[1]) : 1000000;
  fpu::Initialise();
  std::mt19937_64 rng(1);
  const DecimalSeparator dot = DecimalSeparator::Dot();
  char dbm[64], watts[64];
  long needing = 0;
  double worst = 0;
  std::vector<double> times;
  times.reserve(conversions);
  for (long i = 0; i < conversions; ++i) {
    // dBm -9999 … 9999 with 0 to 14 decimals; watts 10^-40 … 10^40 with 1 to 17 digits.
    std::snprintf(dbm, sizeof dbm, "%.*f", static_cast<int>(rng() % 15),
                  std::uniform_real_distribution<>(-9999, 9999)(rng));
    // The exponent is drawn uniformly, so each power of ten is equally likely; drawing the value
    // itself would give almost nothing but huge numbers.
    std::snprintf(watts, sizeof watts, "%.*g", static_cast<int>(1 + rng() % 17),
                  std::pow(10.0, std::uniform_real_distribution<>(-40, 40)(rng)));
    FieldSet fields;
    fields.Preset(FieldId::DbmInput, dbm);
    fields.Preset(FieldId::WattInput, watts);
    // The counter is a running total, so a conversion needed the exact evaluation if the total
    // differs afterwards. Such a conversion counts once, however many evaluations it made.
    const uint64_t before = elementary::ExactEvaluationsSoFar().count;
    // Started after the texts are made and the fields preset, so that RunConversion alone is
    // timed.
    const Clock::time_point start = Clock::now();
    RunConversion(fields, dot);
    const double us = Microseconds(Clock::now() - start);
    times.push_back(us);
    if (elementary::ExactEvaluationsSoFar().count != before) {
      ++needing;
      worst = std::max(worst, us);
    }
  }
  // Only the middle element has to be in its place, so a full sort is unnecessary. For 1,000,000
  // times it is index 500,000, the upper of the two middle values.
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  std::printf("conversions needing the exact evaluation: %ld of %ld (median conversion %.2f us", needing, conversions,
              times[times.size() / 2]);
  // Without such a conversion `worst` is still its initial 0 and would mislead.
  if (needing) std::printf(", the slowest of those %.1f us", worst);
  std::printf(")\n");

  std::vector<double> exact;
  int mostLimbs = 0;
  for (const HardRounding& hard : kHardRoundings) {
    const Clock::time_point start = Clock::now();
    if (hard.step == 'L') {
      // The result is dropped: only the time and the limb count matter here.
      elementary::ExactConstantTimesLog2(elementary::kLg2, hard.x);
    } else {
      elementary::ExactPowerOfTwoMinusOne(hard.x);
    }
    exact.push_back(Microseconds(Clock::now() - start));
    mostLimbs = std::max(mostLimbs, elementary::ExactEvaluationsSoFar().mostLimbs);
  }
  // Sorted in full, since both the middle and the last element are read.
  std::sort(exact.begin(), exact.end());
  std::printf(
      "exact evaluation on the %zu hardest roundings: median %.1f us, worst %.1f us, at most %d fraction limbs\n",
      exact.size(), exact[exact.size() / 2], exact.back(), mostLimbs);
  return 0;
}
