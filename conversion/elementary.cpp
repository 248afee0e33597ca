// The elementary steps ln 2 × log2(x), log10(2) × log2(x) and 2^f − 1,
// correctly rounded on either backend, in the project's own arithmetic.
//
// Each step returns the extended number nearest to its exact value (ties to
// even), computed from the extended constants ln 2 and log10(2) nearest to
// their true values, as the unit's own constants are.
//
// Three evaluations, each tried when the one before leaves the rounding
// undecided:
// - on the x87 unit, doubled extended precision (a sum hi + lo) with a
//   relative error below 2^-72, which decides all but about one case in a
//   hundred (DoubledLogarithm, DoubledPowerOfTwoMinusOne);
// - fixed-point integer arithmetic with 128 fraction bits and tables, whose
//   error of a few units of 2^-128 decides all but a vanishing share (the
//   fast path of the software backend);
// - Ziv's strategy on fixed-point numbers of growing precision, its
//   constants computed at that precision, until the error interval no longer
//   straddles a rounding boundary. No result of a non-exact case is a
//   boundary (none is a dyadic rational: log2 of a number that is no power of
//   two, and 2^f for a non-whole f, are irrational), so the loop ends; the
//   exact cases (a power of two under the logarithm, a whole f under the
//   power) are treated apart.
#include "elementary.h"

#include <bit>

#include "arithmetic_as_written.h"
#include "extended.h"
#include "fixed_point.h"

namespace velmora {

namespace {

#include "elementary_tables.inc"

using elementary::kLg2;
using elementary::kLn2;
using fixed::Fixed;
using fixed::Fixed128;

constexpr ExtendedBits kIndefinite = ExtendedBits::Indefinite();
constexpr ExtendedBits kOne{0x3FFF, kExtendedIntegerBit};

// The encodings the unit rejects: a nonzero exponent without the integer bit.
bool IsUnsupported(ExtendedBits b) { return b.BiasedExponent() != 0 && !b.HasIntegerBit(); }

// A NaN operand, quieted; a signaling one is an invalid operation.
soft::Result QuietNaN(ExtendedBits b) {
  constexpr uint64_t kQuietBit = uint64_t{1} << 62;  // the top fraction bit
  const bool signaling = !(b.mantissa & kQuietBit);
  return {{b.signExponent, b.mantissa | kQuietBit}, signaling ? soft::kInvalid : uint16_t{0}};
}

// A finite nonzero number as significand × 2^exponent, the significand's
// lowest bit of weight 2^exponent (subnormals keep their short significand).
struct Scaled {
  uint64_t significand;
  int exponent;
  bool negative;
};
Scaled ScaledOf(ExtendedBits b) { return {b.mantissa, b.UnbiasedExponent() - kExtendedFractionBits, b.IsNegative()}; }

// x = 2^k × m with m = significand × 2^exponent in [√½, √2].
struct Reduced {
  int k;
  uint64_t significand;
  int exponent;
};
Reduced ReduceForLogarithm(ExtendedBits x) {
  uint64_t mantissa = x.mantissa;
  int k = x.UnbiasedExponent();
  const int shift = std::countl_zero(mantissa);  // a subnormal's leading zeros
  mantissa <<= shift;
  k -= shift;
  // √2 × 2^63 lies between these two integers: above it, m is halved.
  constexpr uint64_t kSqrt2Significand = 0xB504F333F9DE6484u;
  if (mantissa > kSqrt2Significand) return {k + 1, mantissa, -kExtendedFractionBits - 1};
  return {k, mantissa, -kExtendedFractionBits};
}

// j = round(128 m), from floor(256 m): m ≥ √½ gives j ≥ 91, m ≤ √2 gives
// j ≤ 181, rows of the logarithm tables. (Integer arithmetic: a conversion
// of an x87 number to an integer switches the unit's rounding mode twice.)
constexpr int kFirstLogRow = 90;
int NearestRow(const Reduced& reduced) {
  return static_cast<int>(((reduced.significand >> (-reduced.exponent - 8)) + 1) >> 1);
}

// round(64 f) for |f| < 1 (halves away from zero), from floor(128 |f|),
// which is 0 below 2^-7.
int NearestSixtyFourths(ExtendedBits f) {
  const int shift = kExtendedFractionBits - f.UnbiasedExponent() - 7;
  const int magnitude = shift >= 64 ? 0 : static_cast<int>(((f.mantissa >> shift) + 1) >> 1);
  return f.IsNegative() ? -magnitude : magnitude;
}

// k for x = 2^k (a significand with a single bit).
int PowerOfTwoExponent(ExtendedBits x) { return x.UnbiasedExponent() - std::countl_zero(x.mantissa); }

#if !VELMORA_SOFT_EXTENDED
// Doubled extended precision on the x87 unit: each operation below rounds
// once to 64 bits (precision control 64, round to nearest); the compiler
// neither reassociates nor contracts long double arithmetic.
using LD = long double;

LD Ld(ExtendedBits b) { return Extended::FromBits(b).Host(); }

struct Pair {
  LD hi, lo;
};

// a + b = s + e exactly (Knuth).
Pair TwoSum(LD a, LD b) {
  const LD s = a + b;
  const LD bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a × b = p + e exactly (Dekker, with Veltkamp's split at 32 bits).
Pair TwoProduct(LD a, LD b) {
  constexpr LD kSplitter = 4294967297.0L;  // 2^32 + 1
  auto split = [](LD x) {
    const LD t = kSplitter * x;
    const LD hi = t - (t - x);
    return Pair{hi, x - hi};
  };
  const LD p = a * b;
  const Pair sa = split(a), sb = split(b);
  return {p, ((sa.hi * sb.hi - p) + sa.hi * sb.lo + sa.lo * sb.hi) + sa.lo * sb.lo};
}

// The value hi + lo is within `boundExponent` (a power of two, relative) of
// the exact result. Returns true and the result's bits when every value in
// that interval rounds to the same extended number.
bool Decide(Pair v, int boundExponent, ExtendedBits& out) {
  const Pair n = TwoSum(v.hi, v.lo);  // hi = nearest to hi + lo
  const ExtendedBits b = Extended::FromHost(n.hi).Bits();
  // Far from the ends of the exponent range the unit in the last place and the
  // bound below are normal numbers, and nothing overflows or becomes
  // subnormal: 200 binades is more than any bound here (2^-72) or result
  // needs; the slow path takes the rest.
  constexpr int kRangeMargin = 200;
  const int biased = b.BiasedExponent();
  if (biased < kRangeMargin || biased > kExtendedExponentMask - 1 - kRangeMargin) return false;
  const LD ulp = Ld({static_cast<uint16_t>(biased - kExtendedFractionBits), kExtendedIntegerBit});
  const bool towardZero = (n.lo < 0) != b.IsNegative();
  // The nearest rounding boundary: half a unit away, or a quarter toward zero
  // from a power of two, where the spacing below is half as large.
  const LD boundary = (towardZero && b.mantissa == kExtendedIntegerBit) ? ulp / 4 : ulp / 2;
  const LD magnitude = n.hi < 0 ? -n.hi : n.hi;
  const LD error = magnitude * Ld({static_cast<uint16_t>(kExtendedExponentBias - boundExponent), kExtendedIntegerBit});
  const LD distance = boundary - (n.lo < 0 ? -n.lo : n.lo);
  if (!(distance > error)) return false;
  out = b;
  return true;
}

// ln(x) for a finite x > 0 that is not a power of two, as hi + lo.
//
// x = 2^k m with m in [√½, √2); j = round(128 m); inv = 1/(j/128) to 12 bits,
// so r = m·inv − 1 has |r| < 2^-7.4 and is exact as a + b (m split at 32
// bits, each part times inv exact). ln x = k ln 2 + ln(1/inv) + ln(1 + r),
// ln(1 + r) = r − r²/2 + r³ P(r), P the series to r^11 (truncation below
// 2^-92). r and −r²/2 are carried exactly; r³ P(r) is evaluated in extended
// (error below 12·2^-64·|r|³/3 < 2^-84 absolute). The table's logarithms and
// ln 2 are pairs good to 2^-118; the tail of small terms is summed in
// extended with errors below 2^-87 each. Against |ln x| ≥ 2^-8 (k ≠ 0 or j ≠
// 128) this is below 2^-75 relative; in the central interval (k = 0, j = 128)
// all the errors scale with r and stay below 2^-78 relative. So the relative
// error is below 2^-75; the rounding test allows 2^-72.
Pair DoubledLogarithm(ExtendedBits x) {
  const Reduced reduced = ReduceForLogarithm(x);
  const int k = reduced.k;
  const int j = NearestRow(reduced);
  LD m = Ld({0x3FFF, reduced.significand});
  LD mHigh = Ld({0x3FFF, reduced.significand & 0xFFFFFFFF00000000u});
  if (reduced.exponent < -kExtendedFractionBits) {  // m in [√½, 1)
    m /= 2;
    mHigh /= 2;
  }
  const LD mLow = m - mHigh;
  const ExtendedBits* row = kLogTable[j - kFirstLogRow];
  const LD inv = Ld(row[0]);
  const LD a = mHigh * inv - 1;
  const LD b = mLow * inv;
  const Pair r = TwoSum(a, b);
  Pair square = TwoProduct(r.hi, r.hi);
  square.lo += 2 * r.hi * r.lo;
  const LD y = r.hi;
  LD series = 1.0L / 11;
  for (int n = 10; n >= 3; --n) series = (n % 2 ? 1.0L : -1.0L) / n + y * series;
  const LD cubic = y * y * y * series;
  const LD kLn2High = static_cast<LD>(k) * Ld(kLn2Hi);  // exact: 49 + 15 bits
  Pair sum = TwoSum(kLn2High, Ld(row[1]));
  Pair step = TwoSum(sum.hi, r.hi);
  sum.hi = step.hi;
  LD tail = sum.lo + step.lo;
  step = TwoSum(sum.hi, -square.hi / 2);
  sum.hi = step.hi;
  tail += step.lo;
  tail += static_cast<LD>(k) * Ld(kLn2Lo) + Ld(row[2]) + r.lo - square.lo / 2 + cubic;
  return TwoSum(sum.hi, tail);
}

// 2^f − 1 for 2^-16000 ≤ |f| ≤ 1, as hi + lo.
//
// j = round(64 f), g = f − j/64 exact (Sterbenz), |g| ≤ 1/128; u = g ln 2 as
// a pair, |u| < 2^-7.5; e^u − 1 = u + u²/2 + u³ Q(u), Q to u^9 (truncation
// below 2^-97), u and u²/2 carried exactly, u³ Q(u) in extended (error below
// 2^-85 absolute, and below 2^-78 relative to u). Then 2^f − 1 =
// (2^(j/64) − 1) + 2^(j/64)(e^u − 1) with both table values as pairs good to
// 2^-118. For j ≠ 0, |2^f − 1| > 2^-7.6 and the absolute errors (below
// 2^-85 in all) give less than 2^-77 relative; for j = 0 the result is
// e^u − 1 itself, below 2^-78 relative. The rounding test allows 2^-72.
Pair DoubledPowerOfTwoMinusOne(ExtendedBits fBits) {
  const LD f = Ld(fBits);
  const int j = NearestSixtyFourths(fBits);
  const LD g = f - static_cast<LD>(j) / 64;
  Pair u = TwoProduct(g, Ld(kLn2Pair[0]));
  u.lo += g * Ld(kLn2Pair[1]);
  Pair square = TwoProduct(u.hi, u.hi);
  square.lo += 2 * u.hi * u.lo;
  const LD y = u.hi;
  static constexpr LD kInverseFactorials[] = {1.0L / 6,    1.0L / 24,    1.0L / 120,   1.0L / 720,
                                              1.0L / 5040, 1.0L / 40320, 1.0L / 362880};
  LD series = kInverseFactorials[6];
  for (int n = 5; n >= 0; --n) series = kInverseFactorials[n] + y * series;
  const LD cubic = y * y * y * series;
  Pair e = TwoSum(u.hi, square.hi / 2);
  e.lo += u.lo + square.lo / 2 + cubic;
  if (j == 0) return TwoSum(e.hi, e.lo);
  const ExtendedBits* row = kExp2Table[j + 64];
  Pair product = TwoProduct(Ld(row[0]), e.hi);
  product.lo += Ld(row[0]) * e.lo + Ld(row[1]) * e.hi;
  Pair sum = TwoSum(Ld(row[2]), product.hi);
  sum.lo += product.lo + Ld(row[3]);
  return TwoSum(sum.hi, sum.lo);
}

constexpr int kDoubledBound = 72;  // the rounding test's relative error bound, 2^-72
#endif

// The integer evaluation: fixed-point numbers with two fraction limbs (one
// ulp is 2^-128), their constants from tables rounded to nearest at 192 bits,
// so each within one ulp once truncated.
constexpr int kFastLimbs = fixed::InlineLimbs::kFraction;
constexpr int kTableFractionLimbs = 3;

Fixed128 Table(const uint64_t (&limbs)[kTableFractionLimbs + 1]) {
  return Fixed128::FromLimbs(limbs, kTableFractionLimbs, kFastLimbs);
}

// ln(1 + r) = Σ (−1)^(k+1) r^k / k to this k: with |r| < 2^-7.4 the rest is
// below 2^-7.4·17 / 17 < 2^-129.9, half an ulp.
constexpr int kLogSeriesTerms = 16;
// (e^u − 1)/u = Σ u^k / (k+1)! to this k: with |u| < 2^-7.5 the rest is below
// 2^-7.5·13 / 14! < 2^-133, a small part of an ulp.
constexpr int kQuotientSeriesTerms = 12;

// The logarithm's bound in ulps of its sum c·k + (c/ln 2)·ln m (the sum
// c·k is exact):
// - r = m·inv_j − 1 is exact (64 + 12 bits), |r| < 2^-7.4 (|m − j/128| ≤
//   1/256 and inv_j = 128/j within 2^-12 relative);
// - Horner's p_k = 1/k − r·p_(k+1): each step adds the coefficient's ulp and
//   the product's truncation, and carries |r| < 0.006 of the error before:
//   below 2.02 ulps; ln(1 + r) = r·p_1 then within 0.02 + 1 + 0.53 (the
//   series' rest) < 1.6 ulps;
// - ln m = ln(1 + r) − ln(inv_j), the table's ulp: below 2.6;
// - (c/ln 2)·ln m with |c/ln 2| ≤ 1 + 2^-60 and |ln m| < 0.35: below
//   2.6 + 0.35 + 1 (the truncation) < 4 ulps.
constexpr uint64_t kFastLogErrorUlps = 4;
// Near 1 (k = 0 and j = 128, so |r| ≤ 2^-8 and r = m − 1) the result is
// (c/ln 2)·p·r with p = ln(1 + r)/r: p within 2.02 ulps and the series' rest
// |r|^16/17 < 1 ulp; times c/ln 2: 1.0001 · 3.02 + 1.01 + 1 < 6 ulps of a
// quotient near c/ln 2.
constexpr uint64_t kFastNearOneErrorUlps = 6;

// log2(x) ≈ k + ln(m)/ln 2, and c·log2(x) = c·k + (c/ln 2)·ln m.
// ln m = ln(1 + r) − ln(inv_j), with j = round(128 m) and inv_j = 1/(j/128)
// to 12 bits from a table, so that r = m·inv_j − 1 is small and exact.
std::optional<soft::Result> FastLog(ExtendedBits constant, ExtendedBits x) {
  const Reduced reduced = ReduceForLogarithm(x);
  const int j = NearestRow(reduced);
  const ExtendedBits inverse = kLogTable[j - kFirstLogRow][0];
  constexpr int kInverseBits = 12;
  const auto inverseSignificand = static_cast<uint32_t>(inverse.mantissa >> (64 - kInverseBits));
  const int inverseShift = kInverseBits - 1 - inverse.UnbiasedExponent();
  const Fixed128 one = Fixed128::FromInt(1, kFastLimbs);
  const Fixed128 m = Fixed128::FromScaled(reduced.significand, reduced.exponent, false, kFastLimbs);
  const Fixed128 r = m.Times(inverseSignificand).ShiftedRight(inverseShift) - one;
  Fixed128 p = Table(kFixedInverse[kLogSeriesTerms]);
  for (int k = kLogSeriesTerms - 1; k >= 1; --k) p = Table(kFixedInverse[k]) - r * p;
  const Fixed128 factor = Table(constant == kLn2 ? kFixedLnConstOverLn2 : kFixedLgConstOverLn2);
  const int k = reduced.k;
  soft::Result out;
  constexpr int kRowOfOne = 128;  // inv_j = 1, ln(inv_j) = 0
  if (k == 0 && j == kRowOfOne) {
    // Near 1 the result is as small as 2^-65: (c/ln 2)·p times r's own
    // significand keeps its relative error below 2^-125.
    const bool below = reduced.exponent < -kExtendedFractionBits;  // m < 1
    const uint64_t rSignificand = below ? 0 - reduced.significand : reduced.significand - kExtendedIntegerBit;
    const Fixed128 quotient = factor * p;
    if (!fixed::RoundsUniquely(below ? -quotient : quotient, kFastNearOneErrorUlps, rSignificand, reduced.exponent,
                               out)) {
      return std::nullopt;
    }
    return out;
  }
  const Fixed128 lnM = r * p + Table(kFixedMinusLnInverse[j - kFirstLogRow]);
  const Scaled c = ScaledOf(constant);
  const Fixed128 ck =
      Fixed128::FromScaled(c.significand, c.exponent, k < 0, kFastLimbs).Times(static_cast<uint32_t>(k < 0 ? -k : k));
  if (!fixed::RoundsUniquely(factor * lnM + ck, kFastLogErrorUlps, 1, 0, out)) return std::nullopt;
  return out;
}

// The quotient (2^x − 1)/x = ln 2 · (e^u − 1)/u with u = x·ln 2, for |x| ≤
// 1/128 given within one ulp: within 5 ulps.
// - u within |x| + ln 2 + 1 < 2 ulps (ln 2's ulp, x's, the truncation);
// - Horner's p_k = 1/(k+1)! + u·p_(k+1), |u| < 2^-7.5: each step the
//   coefficient's ulp, the truncation, |p| ≤ 0.51 times u's 2 ulps, and
//   |u| < 0.006 of the error before: below 3.1 ulps, with the series' rest;
// - times ln 2: 1.003 (|p|) + 0.694 · 3.1 + 1 < 4.2 ulps.
constexpr uint64_t kFastQuotientErrorUlps = 5;
Fixed128 FastQuotient(const Fixed128& x) {
  const Fixed128 ln2 = Table(kFixedLn2);
  const Fixed128 u = ln2 * x;
  Fixed128 p = Table(kFixedInverseFactorial[kQuotientSeriesTerms + 1]);
  for (int k = kQuotientSeriesTerms - 1; k >= 0; --k) p = Table(kFixedInverseFactorial[k + 1]) + u * p;
  return ln2 * p;
}

// 2^f − 1 for 0 < |f| < 1. With j = round(64 f):
// - j = 0: f × quotient(f), the quotient within 5 ulps of a value in
//   [0.69, 0.70]: a relative error below 2^-125, whatever the size of f;
// - otherwise (2^(j/64) − 1) + 2^(j/64) × g × quotient(g), g = f − j/64
//   exact and |g| ≤ 1/128: g × quotient within 0.04 + 1 ulps, times 2^(j/64)
//   (≤ 2, within an ulp) within 2.1 + 0.006 + 1, and 2^(j/64) − 1 within an
//   ulp: below 5 ulps of a result of at least 2^(1/128) − 1 > 2^-7.6.
constexpr uint64_t kFastPowerErrorUlps = 5;
std::optional<soft::Result> FastPower(ExtendedBits fBits) {
  const Scaled f = ScaledOf(fBits);
  const int j = NearestSixtyFourths(fBits);
  soft::Result out;
  const Fixed128 x = Fixed128::FromScaled(f.significand, f.exponent, f.negative, kFastLimbs);
  bool decided;
  if (j == 0) {
    const Fixed128 quotient = FastQuotient(x);
    decided = fixed::RoundsUniquely(f.negative ? -quotient : quotient, kFastQuotientErrorUlps, f.significand,
                                    f.exponent, out);
  } else {
    constexpr int kStepsPerOctave = 64;
    const Fixed128 g = x - Fixed128::FromScaled(static_cast<uint64_t>(j < 0 ? -j : j), -6, j < 0, kFastLimbs);
    const Fixed128 power = Table(kFixedExp2[j + kStepsPerOctave]);
    const Fixed128 v = power - Fixed128::FromInt(1, kFastLimbs) + power * (g * FastQuotient(g));
    decided = fixed::RoundsUniquely(v, kFastPowerErrorUlps, 1, 0, out);
  }
  if (!decided) return std::nullopt;
  return out;
}

// Ziv's strategy: the first round carries three fraction limbs (at least
// 192 − 64 − 10 bits beyond the result's 64 for every step here), each
// further round one more. Error bounds below are in ulps of the round's
// precision, counted up with these rules: sums add their errors; a truncated
// product or quotient adds one ulp to the errors of its operands, each
// scaled by the other operand's magnitude bound.
constexpr int kExactFirstLimbs = 3;
thread_local elementary::ExactEvaluations tExact;

template <typename Evaluate>
soft::Result RoundedByZiv(Evaluate evaluate) {
  ++tExact.count;
  soft::Result out;
  for (int limbs = kExactFirstLimbs;; ++limbs) {
    if (limbs > tExact.mostLimbs) tExact.mostLimbs = limbs;
    if (evaluate(limbs, out)) return out;
  }
}

// ⌈a / b⌉ for error counts.
uint64_t Ceiling(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// A value and the bound of its error in ulps.
struct Approximation {
  Fixed value;
  uint64_t error;
};

// ln 2 = 2 atanh(1/3) = Σ 2 / ((2i+1) 3^(2i+1)). Each power 2/3^(2i+1) is the
// one before over 9 (within 1 + 1/9 + … < 2 ulps); each term adds that over
// 2i+1 and the quotient's ulp. When the power reaches zero its true value is
// below 2 ulps, and the terms left sum to less than 2·2 ulps.
Approximation Ln2(int limbs) {
  Fixed power = Fixed::FromInt(2, limbs).Over(3);
  Approximation sum{power, 1};
  uint64_t powerError = 1;
  for (uint32_t i = 1;; ++i) {
    power = power.Over(9);
    powerError = Ceiling(powerError, 9) + 1;
    if (power.IsZero()) break;
    sum.value = sum.value + power.Over(2 * i + 1);
    sum.error += Ceiling(powerError, 2 * i + 1) + 1;
  }
  sum.error += 2 * powerError;
  return sum;
}

// c × log2(x) = c × (k + 2 atanh(s) / ln 2), s = (m − 1)/(m + 1), |s| ≤
// 0.172 for m in [√½, √2].
bool ExactLogRound(ExtendedBits constant, ExtendedBits x, int limbs, soft::Result& out) {
  const Reduced reduced = ReduceForLogarithm(x);
  const Fixed one = Fixed::FromInt(1, limbs);
  const Fixed m = Fixed::FromScaled(reduced.significand, reduced.exponent, false, limbs);
  const Fixed s = (m - one).Over(m + one);  // m ± 1 exact: within 1 ulp
  const Fixed s2 = s * s;                   // 2 × 0.172 × 1 + 1 < 2 ulps, s2 < 1/32
  // atanh(s) = Σ s^(2i+1)/(2i+1): each power the one before times s2 (its
  // error over 32, plus 0.172 × 2 for s2's, plus the truncation); when the
  // power reaches zero, the terms left sum to less than twice its error.
  Fixed power = s;
  uint64_t powerError = 1;
  Approximation atanh{s, 1};
  for (uint32_t i = 1;; ++i) {
    power = power * s2;
    powerError = Ceiling(powerError, 32) + 2;
    if (power.IsZero()) break;
    atanh.value = atanh.value + power.Over(2 * i + 1);
    atanh.error += Ceiling(powerError, 2 * i + 1) + 1;
  }
  atanh.error += 2 * powerError;
  // ln m = 2 atanh(s), |ln m| ≤ 0.35; over ln 2 (≥ 0.69): its error times
  // 1/0.69 < 1.45, plus ln 2's times 0.35/0.69² < 0.74, plus the quotient's.
  const Approximation ln2 = Ln2(limbs);
  const Fixed lnM = atanh.value + atanh.value;
  const uint64_t lnMError = 2 * atanh.error;
  const Fixed log2X = lnM.Over(ln2.value) + Fixed::FromInt(reduced.k, limbs);
  const uint64_t log2XError = 2 * lnMError + ln2.error + 1;
  const Scaled c = ScaledOf(constant);  // c × log2(x), c exact
  return fixed::RoundsUniquely(log2X, log2XError, c.significand, c.exponent, out);
}

// (2^x − 1)/x = ln 2 × Σ u^k/(k+1)! with u = x ln 2, for |x| < 1 given within
// `xError` ulps: each term the one before times u/(k+1), |u| < 0.7, |term|
// ≤ 1; when a term reaches zero the terms left sum to less than twice its
// error. The quotient lies in [0.5, 1].
Approximation ExactQuotient(const Fixed& x, uint64_t xError, const Approximation& ln2) {
  const int limbs = x.FractionLimbs();
  const Fixed u = ln2.value * x;
  const uint64_t uError = ln2.error + xError + 1;  // |x| < 1, ln 2 < 1
  Fixed term = Fixed::FromInt(1, limbs);
  uint64_t termError = 0;
  Approximation sum{term, 0};
  for (uint32_t k = 1;; ++k) {
    term = (term * u).Over(k + 1);
    termError = Ceiling(termError + uError + 1, k + 1) + 1;
    if (term.IsZero()) break;
    sum.value = sum.value + term;
    sum.error += termError;
  }
  sum.error += 2 * termError;
  // Times ln 2: the sum is below 2.
  return {ln2.value * sum.value, 2 * ln2.error + sum.error + 1};
}

// 2^f − 1 for a non-whole f with 2^-16445 ≤ |f| < 2^63:
// - |f| < 1: f × (2^f − 1)/f, f exact in its own significand;
// - f = N + g, N whole, 0 < g < 1: with G = g × (2^g − 1)/g, 2^N (1 + G −
//   2^-N) for N ≥ 1 and 2^N (1 + G) − 1 for N ≤ −2.
bool ExactPowerRound(ExtendedBits fBits, int limbs, soft::Result& out) {
  const Scaled f = ScaledOf(fBits);
  const Approximation ln2 = Ln2(limbs);
  const Fixed x = Fixed::FromScaled(f.significand, f.exponent, f.negative, limbs);
  if (fBits.UnbiasedExponent() < 0) {
    const Approximation q = ExactQuotient(x, 1, ln2);
    return fixed::RoundsUniquely(f.negative ? -q.value : q.value, q.error, f.significand, f.exponent, out);
  }
  // |f| ≥ 1 has no bits below 2^-63: x is exact, and so is g.
  const int64_t whole = x.Floor();
  const Fixed one = Fixed::FromInt(1, limbs);
  const Fixed g = x - Fixed::FromInt(whole, limbs);
  const Approximation q = ExactQuotient(g, 0, ln2);
  const Fixed gq = g * q.value;
  const uint64_t gqError = q.error + 1;
  if (whole >= 1) {
    const int n = static_cast<int>(whole);
    const Fixed power = one.ShiftedRight(n);  // 2^-N, exact or (below the last place) within 1 ulp
    return fixed::RoundsUniquely(one + gq - power, gqError + 1, 1, n, out);
  }
  // 2^N (1 + G) for N ≤ −2: shifted, within G's error and the truncation.
  const Fixed scaled = (one + gq).ShiftedRight(static_cast<int>(-whole));
  return fixed::RoundsUniquely(scaled - one, gqError + 1, 1, 0, out);
}

soft::Result WithDenormal(soft::Result r, uint16_t denormal) {
  r.flags |= denormal;
  return r;
}

}  // namespace

namespace elementary {

std::optional<soft::Result> FastConstantTimesLog2(ExtendedBits constant, ExtendedBits x) {
  return FastLog(constant, x);
}
std::optional<soft::Result> FastPowerOfTwoMinusOne(ExtendedBits f) { return FastPower(f); }

soft::Result ExactConstantTimesLog2(ExtendedBits constant, ExtendedBits x) {
  return RoundedByZiv([&](int limbs, soft::Result& out) { return ExactLogRound(constant, x, limbs, out); });
}

soft::Result ExactPowerOfTwoMinusOne(ExtendedBits f) {
  return RoundedByZiv([&](int limbs, soft::Result& out) { return ExactPowerRound(f, limbs, out); });
}

ExactEvaluations ExactEvaluationsSoFar() { return tExact; }

// constant × log2(x), one rounding (FYL2X with a positive constant).
soft::Result ConstantTimesLog2(ExtendedBits constant, ExtendedBits x) {
  if (IsUnsupported(x)) return {kIndefinite, soft::kInvalid};
  if (x.IsNaN()) return QuietNaN(x);
  if (x.IsZero()) return {ExtendedBits::Infinity(true), soft::kZeroDivide};
  if (x.IsNegative()) return {kIndefinite, soft::kInvalid};
  if (x.IsInfinite()) return {x, 0};
  const uint16_t denormal = x.IsSubnormal() ? soft::kDenormal : 0;
  // A power of two has a single significand bit; log2 is then the whole k,
  // and c × k is rounded once.
  if ((x.mantissa & (x.mantissa - 1)) == 0) {
    const int k = PowerOfTwoExponent(x);
    if (k == 0) return {ExtendedBits::Zero(false), denormal};  // log2(1) = +0
    return WithDenormal(soft::Multiply(constant, Extended::FromInt(k).Bits()), denormal);
  }
#if !VELMORA_SOFT_EXTENDED
  {
    // constant × log2(x) = (constant / ln 2) × ln x, the factor as a pair.
    const ExtendedBits* factor = constant == kLn2 ? kLnConstOverLn2 : kLgConstOverLn2;
    const Pair ln = DoubledLogarithm(x);
    Pair v = TwoProduct(Ld(factor[0]), ln.hi);
    v.lo += Ld(factor[0]) * ln.lo + Ld(factor[1]) * ln.hi;
    soft::Result r;
    if (Decide(v, kDoubledBound, r.value)) return {r.value, static_cast<uint16_t>(soft::kInexact | denormal)};
  }
#endif
  if (auto r = FastLog(constant, x)) return WithDenormal(*r, denormal);
  return WithDenormal(ExactConstantTimesLog2(constant, x), denormal);
}

soft::Result PowerOfTwoMinusOne(ExtendedBits f) {
  if (IsUnsupported(f)) return {kIndefinite, soft::kInvalid};
  if (f.IsNaN()) return QuietNaN(f);
  if (f.IsZero()) return {f, 0};
  const bool negative = f.IsNegative();
  if (f.IsInfinite())
    return negative ? soft::Result{{0xBFFF, kExtendedIntegerBit}, 0} : soft::Result{f, 0};  // 2^−∞ − 1 = −1
  const uint16_t denormal = f.IsSubnormal() ? soft::kDenormal : 0;
  const int exponent = f.UnbiasedExponent();
  // Beyond these the result is +∞ (2^16384 − 1 is past the largest number)
  // or rounds to −1 (2^f below 2^-128, far under −1's half unit).
  constexpr int kOverflowExponent = 14;  // |f| ≥ 2^14 = 16384
  constexpr int kMinusOneExponent = 7;   // |f| ≥ 2^7 = 128
  const ExtendedBits minusOne{0xBFFF, kExtendedIntegerBit};
  if (!negative && exponent >= kOverflowExponent)
    return {ExtendedBits::Infinity(false), soft::kOverflow | soft::kInexact};
  if (negative && exponent >= kMinusOneExponent) return {minusOne, soft::kInexact};
  // A whole f (its integer part is the significand's top exponent + 1 bits):
  // 2^f − 1 rounded once, 2^f exact here (between 2^-127 and 2^16383).
  if (exponent >= 0 && (f.mantissa << (exponent + 1)) == 0) {
    const auto magnitude = static_cast<int>(f.mantissa >> (kExtendedFractionBits - exponent));
    const ExtendedBits power{static_cast<uint16_t>(kExtendedExponentBias + (negative ? -magnitude : magnitude)),
                             kExtendedIntegerBit};
    return soft::Subtract(power, kOne);
  }
#if !VELMORA_SOFT_EXTENDED
  // 2^-16000 ≤ |f| < 1.
  constexpr int kDoubledSmallestExponent = -16000;
  if (exponent >= kDoubledSmallestExponent && exponent < 0) {
    soft::Result r;
    if (Decide(DoubledPowerOfTwoMinusOne(f), kDoubledBound, r.value)) {
      return {r.value, static_cast<uint16_t>(soft::kInexact | denormal)};
    }
  }
#endif
  if (exponent < 0) {
    if (auto r = FastPower(f)) return WithDenormal(*r, denormal);
  }
  return WithDenormal(ExactPowerOfTwoMinusOne(f), denormal);
}

}  // namespace elementary

namespace {
Extended Recorded(const soft::Result& r) {
  fpu::Record(r.flags);
  return Extended::FromBits(r.value);
}
}  // namespace

Extended LnTimesLog2(const Extended& x) { return Recorded(elementary::ConstantTimesLog2(kLn2, x.Bits())); }

Extended Lg2TimesLog2(const Extended& x) { return Recorded(elementary::ConstantTimesLog2(kLg2, x.Bits())); }

Extended TwoToPowerMinusOne(const Extended& f) { return Recorded(elementary::PowerOfTwoMinusOne(f.Bits())); }

}  // namespace velmora
