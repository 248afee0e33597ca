// The 80-bit extended number and the floating-point unit's modes.
//
// Every computation of the conversion goes through this header: the value type
// `Extended`, its four rounded operations, the elementary steps of the power and
// logarithm functions, and the control of the arithmetic and parse modes
// (fpu.h). Each operation rounds once to the extended format under the mode in
// force and is checked for the faults that mode reports; a reported fault
// re-initialises the unit and raises the failure of its class at that
// operation, which then delivers no result.
//
// Two backends give the same results, each in a header of its own with the
// same functions: the x87 unit itself (x87_backend.h, the default on x86), and
// portable software on bit patterns (software_backend.h, VELMORA_SOFT_EXTENDED).
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "extended_bits.h"
#include "fpu.h"

#if VELMORA_SOFT_EXTENDED
#include "software_backend.h"
namespace velmora::backend {
using namespace software;
}
#else
#include "x87_backend.h"
namespace velmora::backend {
using namespace x87;
}
#endif

namespace velmora {

namespace fpu {
// A step computed in software: its flags join the backend's status word, then
// are checked.
inline void Record(uint16_t flags) {
  backend::KeepFlags(flags);
  Check(flags);
}
}  // namespace fpu

class Extended;

// The elementary steps of the power and logarithm functions, each with one
// rounding at its end.
Extended LnTimesLog2(const Extended& x);                           // ln 2 × log2(x)
Extended Lg2TimesLog2(const Extended& x);                          // log10(2) × log2(x)
Extended TimesLog2E(const Extended& t);                            // t × log2(e)
Extended RoundToWhole(const Extended& y);                          // ties to even
Extended TwoToPowerMinusOne(const Extended& f);                    // 2^f − 1, |f| ≤ 1
Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i);  // h × 2^trunc(i)

class Extended {
 public:
  constexpr Extended() = default;

  static constexpr Extended FromBits(ExtendedBits bits) { return Extended(backend::FromBits(bits)); }
  ExtendedBits Bits() const { return backend::ToBits(v_); }

  // Exact conversions.
  static constexpr Extended FromInt(int64_t i) { return Extended(backend::FromInt(i)); }
  static constexpr Extended FromUInt64(uint64_t u) { return FromBits(BitsOfUInt64(u)); }
  static Extended FromDouble(double d) { return Extended(backend::FromDouble(d)); }
  // Rounded to the 64-bit double format; an overflow is reported like any fault.
  double ToDouble() const { return backend::ToDouble(v_); }
  // Exact for whole numbers below 2^63 in magnitude.
  int64_t ToInt64() const {
    ExtendedBits b = Bits();
    int exponent = b.BiasedExponent() - kExtendedExponentBias;
    if (exponent < 0) return 0;
    auto magnitude = static_cast<int64_t>(b.mantissa >> (kExtendedFractionBits - exponent));
    return b.IsNegative() ? -magnitude : magnitude;
  }

  bool IsNegative() const { return Bits().IsNegative(); }
  int BiasedExponent() const { return Bits().BiasedExponent(); }
  bool IsZero() const { return Bits().IsZero(); }
  bool IsInfinite() const { return Bits().IsInfinite(); }
  bool IsNaN() const { return Bits().IsNaN(); }
  // Sign changes are exact and raise nothing.
  Extended Abs() const {
    ExtendedBits b = Bits();
    b.signExponent &= kExtendedExponentMask;
    return FromBits(b);
  }
  Extended operator-() const {
    ExtendedBits b = Bits();
    b.signExponent ^= kExtendedSignBit;
    return FromBits(b);
  }

  friend Extended operator+(const Extended& a, const Extended& b) { return Extended(backend::Add(a.v_, b.v_)); }
  friend Extended operator-(const Extended& a, const Extended& b) { return Extended(backend::Subtract(a.v_, b.v_)); }
  friend Extended operator*(const Extended& a, const Extended& b) { return Extended(backend::Multiply(a.v_, b.v_)); }
  friend Extended operator/(const Extended& a, const Extended& b) { return Extended(backend::Divide(a.v_, b.v_)); }

  // Comparisons are exact; no operand of the conversion is ever a NaN.
  friend bool operator==(const Extended& a, const Extended& b) { return backend::Equal(a.v_, b.v_); }
  friend bool operator<(const Extended& a, const Extended& b) { return backend::Less(a.v_, b.v_); }
  friend bool operator>(const Extended& a, const Extended& b) { return backend::Less(b.v_, a.v_); }
  friend bool operator<=(const Extended& a, const Extended& b) { return a < b || a == b; }
  friend bool operator>=(const Extended& a, const Extended& b) { return a > b || a == b; }

#if LDBL_MANT_DIG == 64
  // The host's long double, for tests and benchmarks that compare with the C
  // library (where the host's long double is this format).
  long double Host() const {
    long double v = 0;
    const ExtendedBits b = Bits();
    std::memcpy(&v, &b.mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.signExponent, 2);
    return v;
  }
  static Extended FromHost(long double v) {
    ExtendedBits b{};
    std::memcpy(&b.mantissa, &v, 8);
    std::memcpy(&b.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return FromBits(b);
  }
#endif

 private:
  constexpr explicit Extended(backend::Value v) : v_(v) {}

  friend Extended TimesLog2E(const Extended& t);
  friend Extended RoundToWhole(const Extended& y);
  friend Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i);

  backend::Value v_{};
};

inline Extended TimesLog2E(const Extended& t) { return Extended(backend::TimesLog2E(t.v_)); }
inline Extended RoundToWhole(const Extended& y) { return Extended(backend::RoundToWhole(y.v_)); }
inline Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i) {
  return Extended(backend::ScaleByPowerOfTwo(h.v_, i.v_));
}

}  // namespace velmora
