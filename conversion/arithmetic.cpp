/*
 * Computes powers by repeated squaring for whole exponents within range and through base-two
 * logarithms otherwise, rounding at each step.
 */
#include "arithmetic.h"

#include "arithmetic_as_written.h"

namespace velmora {

namespace {
constexpr Extended kOne = Extended::FromInt(1);
constexpr Extended kZero = Extended::FromInt(0);
constexpr int64_t kWholeLimit = 2147483647;
}  // namespace

Extended WholePower(const Extended& base, int32_t n) {
  Extended r = kOne;
  if (n == 0) return r;
  Extended b = base;
  // Negating as unsigned also covers INT32_MIN, whose magnitude 2147483648 does not fit an
  // int32_t.
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  for (;;) {
    bool bit = m & 1;
    m >>= 1;
    if (bit) {
      r = r * b;
      // The highest set bit ends the loop, so n = 0 must return earlier; n = 5 multiplies in b and
      // b^4.
      if (m == 0) break;
    }
    b = b * b;
  }
  if (n < 0) r = kOne / r;
  return r;
}

Extended RaisePower(const Extended& base, const Extended& exponent) {
  if (exponent.IsZero()) return kOne;
  if (base.IsZero() && exponent > kZero) return kZero;
  Extended whole = RoundToWhole(exponent);
  if (whole == exponent && exponent.Abs() <= Extended::FromInt(kWholeLimit)) {
    return WholePower(base, static_cast<int32_t>(exponent.ToInt64()));
  }
  Extended l = LnTimesLog2(base);
  Extended t = exponent * l;
  Extended y = TimesLog2E(t);
  Extended i = RoundToWhole(y);
  // For y = 3.3, i = 3 and f = 0.3, so the result is 2^0.3 scaled by 2^3.
  Extended f = y - i;
  Extended g = TwoToPowerMinusOne(f);
  Extended h = g + kOne;
  return ScaleByPowerOfTwo(h, i);
}

Extended DecimalLogarithm(const Extended& x) { return Lg2TimesLog2(x); }

}  // namespace velmora
