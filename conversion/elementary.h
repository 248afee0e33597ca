// The elementary steps ln 2 × log2(x), log10(2) × log2(x) and 2^f − 1 on bit
// patterns, correctly rounded, with the evaluations behind them exposed for
// the tests and the benchmarks. The conversion reads them through extended.h.
#pragma once

#include <cstdint>
#include <optional>

#include "extended_bits.h"
#include "soft_extended.h"

namespace velmora::elementary {

// The extended constants ln 2 and log10(2) nearest to their true values, as
// the unit loads them (FLDLN2, FLDLG2).
inline constexpr ExtendedBits kLn2{0x3FFE, 0xB17217F7D1CF79ACu};
inline constexpr ExtendedBits kLg2{0x3FFD, 0x9A209A84FBCFF799u};

// constant × log2(x) for constant kLn2 or kLg2 (FYL2X), and 2^f − 1 (F2XM1,
// whatever f), each the extended number nearest to the exact value with the
// flags the operation raises.
soft::Result ConstantTimesLog2(ExtendedBits constant, ExtendedBits x);
soft::Result PowerOfTwoMinusOne(ExtendedBits f);

// The evaluations for a finite x > 0 that is no power of two, and a finite f
// with 0 < |f| < 1. The fast ones in integer arithmetic give a result when
// their error bound decides the rounding, nothing otherwise; the exact ones
// always decide it (Ziv's strategy on fixed-point numbers of growing
// precision). Flags: inexact and underflow, as the result sets them.
std::optional<soft::Result> FastConstantTimesLog2(ExtendedBits constant, ExtendedBits x);
soft::Result ExactConstantTimesLog2(ExtendedBits constant, ExtendedBits x);
std::optional<soft::Result> FastPowerOfTwoMinusOne(ExtendedBits f);
soft::Result ExactPowerOfTwoMinusOne(ExtendedBits f);

// What the exact evaluations cost on this thread since it started: how many
// ran, and the most 64-bit limbs of fraction one needed.
struct ExactEvaluations {
  uint64_t count = 0;
  int mostLimbs = 0;
};
ExactEvaluations ExactEvaluationsSoFar();

}  // namespace velmora::elementary
