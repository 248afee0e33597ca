// The tests' independent reference for the arithmetic: MPFR, which needs no
// 80-bit long double, so the same checks run on every machine.
#pragma once

#include <gtest/gtest.h>

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "extended.h"
#include "test_support.h"

namespace velmora {

// An MPFR number of `precision` bits, freed with its scope.
struct Big {
  explicit Big(mpfr_prec_t precision = 320) { mpfr_init2(v, precision); }
  ~Big() { mpfr_clear(v); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_t v;
};

// The exact value of an extended number (finite), at `out`'s precision.
inline void SetFromBits(mpfr_t out, ExtendedBits b) {
  mpfr_set_uj_2exp(out, b.mantissa, b.UnbiasedExponent() - kExtendedFractionBits, MPFR_RNDN);
  if (b.IsNegative()) mpfr_neg(out, out, MPFR_RNDN);
}

// The extended number that `round` gives, rounded once: `round` rounds into a
// 64-bit MPFR number in the format's exponent range and returns its ternary
// value; subnormal results are then rounded again to their shorter
// precision, as a single rounding would have.
template <typename Round>
ExtendedBits RoundedToExtended(Round&& round) {
  // MPFR writes numbers as 0.1b… × 2^e: the extended format's largest finite
  // number is 0.1…1 × 2^16384 and its smallest subnormal 0.1 × 2^-16444.
  constexpr mpfr_exp_t kExtendedEmax = 16384, kExtendedEmin = -16444;
  const mpfr_exp_t savedEmin = mpfr_get_emin(), savedEmax = mpfr_get_emax();
  mpfr_set_emin(kExtendedEmin);
  mpfr_set_emax(kExtendedEmax);
  Big r(64);
  int ternary = round(r.v);
  ternary = mpfr_check_range(r.v, ternary, MPFR_RNDN);
  mpfr_subnormalize(r.v, ternary, MPFR_RNDN);
  mpfr_set_emin(savedEmin);
  mpfr_set_emax(savedEmax);

  const uint16_t sign = mpfr_signbit(r.v) ? kExtendedSignBit : 0;
  if (mpfr_zero_p(r.v)) return {sign, 0};
  if (mpfr_inf_p(r.v)) return ExtendedBits::Infinity(sign != 0);
  mpz_t m;
  mpz_init(m);
  // value = m × 2^e with |m| < 2^64.
  const mpfr_exp_t e = mpfr_get_z_2exp(m, r.v);
  mpz_abs(m, m);
  uint64_t mantissa = 0;
  mpz_export(&mantissa, nullptr, -1, sizeof mantissa, 0, 0, m);
  mpz_clear(m);
  int biased = static_cast<int>(e) + kExtendedFractionBits + kExtendedExponentBias;
  while (!(mantissa & kExtendedIntegerBit) && biased > 1) {
    mantissa <<= 1;
    --biased;
  }
  // A subnormal: the bits shifted out are zeros (subnormalized above).
  for (; biased < 1; ++biased) mantissa >>= 1;
  if (!(mantissa & kExtendedIntegerBit)) biased = 0;
  return {static_cast<uint16_t>(sign | biased), mantissa};
}

// The extended number nearest to `value`.
inline ExtendedBits NearestBits(const mpfr_t value) {
  return RoundedToExtended([&](mpfr_t r) { return mpfr_set(r, value, MPFR_RNDN); });
}

// The extended number nearest to a decimal or C hexadecimal text.
inline Extended Nearest(const char* text) {
  return Extended::FromBits(RoundedToExtended([&](mpfr_t r) { return mpfr_strtofr(r, text, nullptr, 0, MPFR_RNDN); }));
}

// The value of an extended number in MPFR's "%.*Re" form, correctly rounded
// to `digits` digits after the point.
inline std::string Scientific(const Extended& x, int digits) {
  Big v(64);
  SetFromBits(v.v, x.Bits());
  char buf[96];
  mpfr_snprintf(buf, sizeof buf, "%.*Re", digits, v.v);
  return buf;
}

// Lets gtest print an extended number as its bits and its value.
inline void PrintTo(const Extended& x, std::ostream* os) {
  const ExtendedBits b = x.Bits();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", b.signExponent, static_cast<unsigned long long>(b.mantissa));
  *os << buf;
  if (!b.HasMaxExponent()) *os << " (" << Scientific(x, 20) << ")";
}

}  // namespace velmora
