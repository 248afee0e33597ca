// The elementary steps of the software backend: correctly rounded with MPFR.
//
// Each step returns the extended number nearest to its exact value (ties to
// even), computed from the extended constants ln 2 and log10(2) nearest to
// their true values, as the unit's own constants are. Ziv's strategy: compute
// with some guard bits, and if the error interval still straddles a rounding
// boundary, again with more. The exact cases (a power of two under the
// logarithm, 0 and ±1 under the power) are treated apart, so the loop ends.
#include <cstdint>  // before mpfr.h, for its intmax_t functions
#include <gmp.h>
#include <mpfr.h>

#include "extended.h"

namespace velmora {

namespace {

constexpr uint16_t kQuietNaN = 0x7FFF;
constexpr ExtendedBits kIndefinite{0xFFFF, 0xC000000000000000u};
constexpr ExtendedBits kLn2{0x3FFE, 0xB17217F7D1CF79ACu};     // FLDLN2
constexpr ExtendedBits kLg2{0x3FFD, 0x9A209A84FBCFF799u};     // FLDLG2
constexpr ExtendedBits kLog2E{0x3FFF, 0xB8AA3B295C17F0BCu};   // FLDL2E
constexpr int kMinExponent = -16444;  // MPFR's exponent of the smallest subnormal, 2^-16445
constexpr int kMaxExponent = 16384;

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
  const int biased = b.signExponent & 0x7FFF;
  const long exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
  mpfr_set_uj_2exp(out, b.mantissa, exponent, MPFR_RNDN);
  if (b.signExponent & 0x8000) mpfr_neg(out, out, MPFR_RNDN);
}

// Rounds `approx` (known to round correctly at 64 bits) to the extended
// format, subnormals included; the flags of underflow and an inexact result.
soft::Result ToExtended(const mpfr_t approx) {
  const mpfr_exp_t oldMin = mpfr_get_emin(), oldMax = mpfr_get_emax();
  mpfr_set_emin(kMinExponent);
  mpfr_set_emax(kMaxExponent);
  Mpfr r(64);
  int inexact = mpfr_set(r.v, approx, MPFR_RNDN);
  const bool tiny = mpfr_get_exp(approx) < -16381;  // below 2^-16382 before rounding
  inexact = mpfr_subnormalize(r.v, inexact, MPFR_RNDN);
  soft::Result out;
  if (inexact) out.flags |= soft::kInexact;
  if (tiny && inexact) out.flags |= soft::kUnderflow;
  const bool negative = mpfr_signbit(r.v);
  if (mpfr_inf_p(r.v)) {
    out.value = {static_cast<uint16_t>(negative ? 0xFFFF : 0x7FFF), uint64_t{1} << 63};
    out.flags = soft::kOverflow | soft::kInexact;
  } else if (mpfr_zero_p(r.v)) {
    out.value = {static_cast<uint16_t>(negative ? 0x8000 : 0), 0};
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
    long biased = e + 63 + 16383;
    if (biased < 1) {  // subnormal: the exponent field 0 means 2^-16382 × 0.m
      mantissa >>= (1 - biased);
      biased = 0;
    }
    out.value = {static_cast<uint16_t>(biased | (negative ? 0x8000 : 0)), mantissa};
    mpz_clear(m);
  }
  mpfr_set_emin(oldMin);
  mpfr_set_emax(oldMax);
  return out;
}

// Ziv's loop: `compute(result, precision)` gives an approximation whose error
// is below 2^(EXP(result) − precision + 3).
template <typename Compute>
soft::Result CorrectlyRounded(Compute compute) {
  for (mpfr_prec_t precision = 96;; precision += 64) {
    Mpfr approx(precision);
    compute(approx.v, precision);
    if (mpfr_can_round(approx.v, precision - 3, MPFR_RNDN, MPFR_RNDZ, 64 + 1)) {
      return ToExtended(approx.v);
    }
  }
}

bool IsNaN(ExtendedBits b) { return (b.signExponent & 0x7FFF) == 0x7FFF && (b.mantissa << 1) != 0; }
bool IsUnsupported(ExtendedBits b) {
  const int biased = b.signExponent & 0x7FFF;
  return biased != 0 && !(b.mantissa >> 63);
}
bool IsDenormal(ExtendedBits b) { return (b.signExponent & 0x7FFF) == 0 && b.mantissa != 0; }

// A NaN operand, quieted; a signaling one is an invalid operation.
soft::Result QuietNaN(ExtendedBits b) {
  const bool signaling = !(b.mantissa & (uint64_t{1} << 62));
  return {{b.signExponent, b.mantissa | (uint64_t{1} << 62)}, signaling ? soft::kInvalid : uint16_t{0}};
}

// constant × log2(x), one rounding (FYL2X with a positive constant).
soft::Result ConstantTimesLog2(ExtendedBits constant, ExtendedBits x) {
  if (IsUnsupported(x)) return {kIndefinite, soft::kInvalid};
  if (IsNaN(x)) return QuietNaN(x);
  const int biased = x.signExponent & 0x7FFF;
  const bool negative = x.signExponent & 0x8000;
  if (biased == 0 && x.mantissa == 0) return {{0xFFFF, uint64_t{1} << 63}, soft::kZeroDivide};  // −∞
  if (negative) return {kIndefinite, soft::kInvalid};
  if (biased == kQuietNaN) return {x, 0};  // +∞
  const uint16_t denormal = IsDenormal(x) ? soft::kDenormal : 0;
  Mpfr c(64), arg(64);
  SetExtended(c.v, constant);
  SetExtended(arg.v, x);
  soft::Result r;
  if (mpfr_cmp_ui_2exp(arg.v, 1, mpfr_get_exp(arg.v) - 1) == 0) {
    // A power of two: log2 is the whole number k, and c × k rounds once.
    const long k = mpfr_get_exp(arg.v) - 1;
    if (k == 0) return {{0, 0}, denormal};  // log2(1) = +0
    Mpfr exact(128);
    mpfr_mul_si(exact.v, c.v, k, MPFR_RNDN);  // exact: 64 + 15 bits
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

Extended TimesLog2E(const Extended& t) { return t * Extended::FromBits(kLog2E); }

Extended RoundToWhole(const Extended& y) { return Record(soft::RoundToWhole(y.Bits())); }

Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i) {
  return Record(soft::Scale(h.Bits(), i.Bits()));
}

Extended TwoToPowerMinusOne(const Extended& f) {
  const ExtendedBits b = f.Bits();
  if (IsUnsupported(b)) return Record({kIndefinite, soft::kInvalid});
  if (IsNaN(b)) return Record(QuietNaN(b));
  const int biased = b.signExponent & 0x7FFF;
  const bool negative = b.signExponent & 0x8000;
  if (biased == 0 && b.mantissa == 0) return f;  // ±0
  if (biased == 0x7FFF) {  // 2^∞ − 1 = ∞, 2^−∞ − 1 = −1
    return negative ? Extended::FromInt(-1) : f;
  }
  const uint16_t denormal = IsDenormal(b) ? soft::kDenormal : 0;
  Mpfr arg(64);
  SetExtended(arg.v, b);
  soft::Result r;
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
