// The elementary steps ln 2 × log2(x), log10(2) × log2(x) and 2^f − 1,
// correctly rounded on either backend.
//
// Each step returns the extended number nearest to its exact value (ties to
// even), computed from the extended constants ln 2 and log10(2) nearest to
// their true values, as the unit's own constants are.
//
// Where the host's long double is the extended format, a fast approximation
// in doubled extended precision (a sum hi + lo) with a proven relative error
// bound decides the rounding in all but about one case in a few hundred; see
// FastLogarithm and FastPowerOfTwoMinusOne for the bounds. The rest, and the
// software backend always, go through MPFR with Ziv's strategy: compute with
// some guard bits, and if the error interval still straddles a rounding
// boundary, again with more. The exact cases (a power of two under the
// logarithm, 0 and ±1 under the power) are treated apart, so the loop ends.
#include <cstdint>  // before mpfr.h, for its intmax_t functions
#include <gmp.h>
#include <mpfr.h>

#include "exact_flags.h"
#include "extended.h"
#include "soft_extended.h"

namespace velmora {

namespace {

#include "elementary_tables.inc"

constexpr ExtendedBits kIndefinite = ExtendedBits::Indefinite();
constexpr ExtendedBits kLn2{0x3FFE, 0xB17217F7D1CF79ACu};     // FLDLN2
constexpr ExtendedBits kLg2{0x3FFD, 0x9A209A84FBCFF799u};     // FLDLG2
// MPFR writes numbers as 0.1b… × 2^e: the extended format's smallest
// subnormal, 2^-16445, is 0.1 × 2^-16444, and its largest finite number
// 0.1…1 × 2^16384.
constexpr mpfr_prec_t kExtendedPrecision = 64;  // the significand's bits
constexpr int kMinExponent = -16444;
constexpr int kMaxExponent = 16384;
// The smallest normal number is 2^-16382 (0.1 × 2^-16381 to MPFR).
constexpr int kMinNormalExponent = 1 - kExtendedExponentBias + 1;

class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~Mpfr() { mpfr_clear(v); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_t v;
};

// A finite, nonzero extended number, exactly.
void SetExtended(mpfr_t out, ExtendedBits b) {
  mpfr_set_uj_2exp(out, b.mantissa, b.UnbiasedExponent() - kExtendedFractionBits, MPFR_RNDN);
  if (b.IsNegative()) mpfr_neg(out, out, MPFR_RNDN);
}

// Rounds `approx` (known to round correctly at 64 bits) to the extended
// format, subnormals included; the flags of underflow and an inexact result.
soft::Result ToExtended(const mpfr_t approx) {
  const mpfr_exp_t oldMin = mpfr_get_emin(), oldMax = mpfr_get_emax();
  mpfr_set_emin(kMinExponent);
  mpfr_set_emax(kMaxExponent);
  Mpfr r(kExtendedPrecision);
  int inexact = mpfr_set(r.v, approx, MPFR_RNDN);
  const bool tiny = mpfr_get_exp(approx) < kMinNormalExponent;  // below 2^-16382 before rounding
  inexact = mpfr_subnormalize(r.v, inexact, MPFR_RNDN);
  soft::Result out;
  if (inexact) out.flags |= soft::kInexact;
  if (tiny && inexact) out.flags |= soft::kUnderflow;
  const bool negative = mpfr_signbit(r.v);
  if (mpfr_inf_p(r.v)) {
    out.value = ExtendedBits::Infinity(negative);
    out.flags = soft::kOverflow | soft::kInexact;
  } else if (mpfr_zero_p(r.v)) {
    out.value = ExtendedBits::Zero(negative);
  } else {
    mpz_t m;
    mpz_init(m);
    mpfr_exp_t e = mpfr_get_z_2exp(m, r.v);  // |r| = m × 2^e
    mpz_abs(m, m);
    uint64_t mantissa = mpz_getlimbn(m, 0);
    if constexpr (sizeof(mp_limb_t) < 8) mantissa |= uint64_t{mpz_getlimbn(m, 1)} << 32;
    // Normalise the integer to 64 bits with e as the exponent of its lowest bit.
    while (!(mantissa >> 63)) {
      mantissa <<= 1;
      --e;
    }
    long biased = e + kExtendedFractionBits + kExtendedExponentBias;
    if (biased < 1) {  // subnormal: the exponent field 0 means 2^-16382 × 0.m
      mantissa >>= (1 - biased);
      biased = 0;
    }
    out.value = {static_cast<uint16_t>(biased | (negative ? kExtendedSignBit : 0)), mantissa};
    mpz_clear(m);
  }
  mpfr_set_emin(oldMin);
  mpfr_set_emax(oldMax);
  return out;
}

// Ziv's loop: `compute(result, precision)` gives an approximation whose error
// is below 2^(EXP(result) − precision + 3).
//
// The first try carries 32 bits beyond the format's 64, so that only a result
// within 2^-29 units of a rounding boundary needs another; each further try
// adds a 64-bit limb. Rounding to nearest is decided by a directed rounding
// at one bit more (the boundary's bit).
constexpr mpfr_prec_t kZivFirstPrecision = 96;
constexpr mpfr_prec_t kZivPrecisionStep = 64;
constexpr mpfr_prec_t kZivErrorBits = 3;  // the error bound's 2^3
template <typename Compute>
soft::Result CorrectlyRounded(Compute compute) {
  for (mpfr_prec_t precision = kZivFirstPrecision;; precision += kZivPrecisionStep) {
    Mpfr approx(precision);
    compute(approx.v, precision);
    if (mpfr_can_round(approx.v, precision - kZivErrorBits, MPFR_RNDN, MPFR_RNDZ, kExtendedPrecision + 1)) {
      return ToExtended(approx.v);
    }
  }
}

// The encodings the unit rejects: a nonzero exponent without the integer bit.
bool IsUnsupported(ExtendedBits b) { return b.BiasedExponent() != 0 && !b.HasIntegerBit(); }

// A NaN operand, quieted; a signaling one is an invalid operation.
soft::Result QuietNaN(ExtendedBits b) {
  constexpr uint64_t kQuietBit = uint64_t{1} << 62;  // the top fraction bit
  const bool signaling = !(b.mantissa & kQuietBit);
  return {{b.signExponent, b.mantissa | kQuietBit}, signaling ? soft::kInvalid : uint16_t{0}};
}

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
Pair FastLogarithm(ExtendedBits x) {
  int k = x.BiasedExponent() - kExtendedExponentBias;
  uint64_t mantissa = x.mantissa;
  if (x.BiasedExponent() == 0) {  // subnormal: normalise
    k = 1 - kExtendedExponentBias;
    while (!(mantissa >> 63)) {
      mantissa <<= 1;
      --k;
    }
  }
  LD m = Ld({0x3FFF, mantissa});
  LD mHigh = Ld({0x3FFF, mantissa & 0xFFFFFFFF00000000u});
  if (m > 1.41421356237309504880L) {
    m /= 2;
    mHigh /= 2;
    ++k;
  }
  const LD mLow = m - mHigh;
  const int j = static_cast<int>(m * 128 + 0.5L);
  const ExtendedBits* row = kLogTable[j - 90];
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
Pair FastPowerOfTwoMinusOne(ExtendedBits fBits) {
  const LD f = Ld(fBits);
  const LD scaled = f * 64;
  const int j = static_cast<int>(scaled < 0 ? scaled - 0.5L : scaled + 0.5L);
  const LD g = f - static_cast<LD>(j) / 64;
  Pair u = TwoProduct(g, Ld(kLn2Pair[0]));
  u.lo += g * Ld(kLn2Pair[1]);
  Pair square = TwoProduct(u.hi, u.hi);
  square.lo += 2 * u.hi * u.lo;
  const LD y = u.hi;
  static constexpr LD kInverseFactorials[] = {1.0L / 6, 1.0L / 24, 1.0L / 120, 1.0L / 720,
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

constexpr int kFastBound = 72;  // the rounding test's relative error bound, 2^-72
#endif

// constant × log2(x), one rounding (FYL2X with a positive constant).
soft::Result ConstantTimesLog2(ExtendedBits constant, ExtendedBits x) {
  if (IsUnsupported(x)) return {kIndefinite, soft::kInvalid};
  if (x.IsNaN()) return QuietNaN(x);
  const int biased = x.BiasedExponent();
  const bool negative = x.IsNegative();
  if (biased == 0 && x.mantissa == 0) return {ExtendedBits::Infinity(true), soft::kZeroDivide};
  if (negative) return {kIndefinite, soft::kInvalid};
  if (biased == kExtendedExponentMask) return {x, 0};  // +∞
  const uint16_t denormal = x.IsSubnormal() ? soft::kDenormal : 0;
  soft::Result r;
  // A power of two has a single significand bit; log2 is then the whole k.
  const bool powerOfTwo = (x.mantissa & (x.mantissa - 1)) == 0;
  if (powerOfTwo && biased == kExtendedExponentBias) return {{0, 0}, denormal};  // log2(1) = +0
#if !VELMORA_SOFT_EXTENDED
  if (!powerOfTwo) {
    // constant × log2(x) = (constant / ln 2) × ln x, the factor as a pair.
    const ExtendedBits* factor = constant == kLn2 ? kLnConstOverLn2 : kLgConstOverLn2;
    const Pair ln = FastLogarithm(x);
    Pair v = TwoProduct(Ld(factor[0]), ln.hi);
    v.lo += Ld(factor[0]) * ln.lo + Ld(factor[1]) * ln.hi;
    if (Decide(v, kFastBound, r.value)) {
      r.flags = soft::kInexact | denormal;
      return r;
    }
  }
#endif
  Mpfr c(64), arg(64);
  SetExtended(c.v, constant);
  SetExtended(arg.v, x);
  if (powerOfTwo) {
    Mpfr exact(128);
    mpfr_mul_si(exact.v, c.v, mpfr_get_exp(arg.v) - 1, MPFR_RNDN);  // exact: 64 + 15 bits
    r = ToExtended(exact.v);
  } else {
    r = CorrectlyRounded([&](mpfr_t out, mpfr_prec_t) {
      mpfr_log2(out, arg.v, MPFR_RNDN);
      mpfr_mul(out, out, c.v, MPFR_RNDN);
    });
  }
  r.flags |= denormal;
  return r;
}

Extended Record(const soft::Result& r) {
  fpu::Record(r.flags);
  return Extended::FromBits(r.value);
}

}  // namespace

Extended LnTimesLog2(const Extended& x) { return Record(ConstantTimesLog2(kLn2, x.Bits())); }

Extended Lg2TimesLog2(const Extended& x) { return Record(ConstantTimesLog2(kLg2, x.Bits())); }

Extended TwoToPowerMinusOne(const Extended& f) {
  const ExtendedBits b = f.Bits();
  if (IsUnsupported(b)) return Record({kIndefinite, soft::kInvalid});
  if (b.IsNaN()) return Record(QuietNaN(b));
  const int biased = b.BiasedExponent();
  const bool negative = b.IsNegative();
  if (biased == 0 && b.mantissa == 0) return f;  // ±0
  if (biased == kExtendedExponentMask) {  // 2^∞ − 1 = ∞, 2^−∞ − 1 = −1
    return negative ? Extended::FromInt(-1) : f;
  }
  const uint16_t denormal = b.IsSubnormal() ? soft::kDenormal : 0;
  soft::Result r;
#if !VELMORA_SOFT_EXTENDED
  // 2^-16000 ≤ |f| < 1: never a whole number here.
  if (biased >= kExtendedExponentBias - 16000 && biased < kExtendedExponentBias && Decide(FastPowerOfTwoMinusOne(b), kFastBound, r.value)) {
    r.flags = soft::kInexact | denormal;
    return Record(r);
  }
#endif
  Mpfr arg(64);
  SetExtended(arg.v, b);
  if (mpfr_integer_p(arg.v)) {  // exact: 2^n − 1 for a whole n
    Mpfr exact(16448);
    mpfr_exp2(exact.v, arg.v, MPFR_RNDN);
    mpfr_sub_ui(exact.v, exact.v, 1, MPFR_RNDN);
    r = ToExtended(exact.v);
  } else {
    r = CorrectlyRounded([&](mpfr_t out, mpfr_prec_t) { mpfr_exp2m1(out, arg.v, MPFR_RNDN); });
  }
  r.flags |= denormal;
  return Record(r);
}

}  // namespace velmora
