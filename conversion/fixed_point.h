// A small multi-precision fixed-point number, for evaluating the elementary
// steps to more bits than the extended format has: a signed 64-bit integer
// part and `n` fraction limbs of 64 bits, in two's complement, least
// significant limb first. One unit in the last place (ulp) is 2^(-64n).
//
// Sums, differences and products by small integers are exact; products and
// quotients are truncated, each within one ulp of the exact result. The
// evaluations count their errors in ulps with these rules.
#pragma once

#include <cstdint>
#include <memory>

#include "soft_extended.h"
#include "wide_multiply.h"

namespace velmora::fixed {

using Limb = uint64_t;
inline constexpr int kLimbBits = 64;

class Fixed {
 public:
  // Zero, with `fractionLimbs` limbs below the point.
  explicit Fixed(int fractionLimbs);
  static Fixed FromInt(int64_t v, int fractionLimbs);
  // significand × 2^exponent, truncated toward zero below the last place.
  static Fixed FromScaled(uint64_t significand, int exponent, bool negative, int fractionLimbs);
  // A constant stored as its limbs, least significant first, with one more
  // fraction limb than asked for when the table has it (it is truncated).
  static Fixed FromLimbs(const Limb* limbs, int storedFractionLimbs, int fractionLimbs);

  int FractionLimbs() const { return n_; }
  bool IsNegative() const { return Top() >> (kLimbBits - 1); }
  bool IsZero() const;
  // The integer part, rounded toward −∞.
  int64_t Floor() const { return static_cast<int64_t>(Top()); }

  friend Fixed operator+(const Fixed& a, const Fixed& b);
  friend Fixed operator-(const Fixed& a, const Fixed& b);
  Fixed operator-() const;
  friend Fixed operator*(const Fixed& a, const Fixed& b);  // within 1 ulp
  Fixed Times(uint32_t k) const;                            // exact
  Fixed Over(uint32_t d) const;                             // within 1 ulp
  Fixed Over(const Fixed& divisor) const;                   // divisor > 0; within 1 ulp
  Fixed ShiftedRight(int bits) const;                       // within 1 ulp
  // This value plus or minus `ulps` units in the last place.
  Fixed PlusUlps(uint64_t ulps) const;
  Fixed MinusUlps(uint64_t ulps) const;

  const Limb* Limbs() const { return heap_ ? heap_.get() : inline_; }
  Limb* Limbs() { return heap_ ? heap_.get() : inline_; }
  int Size() const { return n_ + 1; }

  Fixed(const Fixed& other);
  Fixed& operator=(const Fixed& other);
  Fixed(Fixed&&) noexcept = default;
  Fixed& operator=(Fixed&&) noexcept = default;

 private:
  Limb Top() const { return Limbs()[n_]; }
  Fixed Magnitude() const { return IsNegative() ? -*this : *this; }

  // Numbers of up to three fraction limbs (the fast evaluations' and the
  // first rounds of the slow ones) live inside the object.
  static constexpr int kInlineLimbs = 4;
  int n_;
  Limb inline_[kInlineLimbs] = {};
  std::unique_ptr<Limb[]> heap_;
};

// The extended number nearest to the exact value v × factor × 2^exponent,
// where the exact value is known to lie strictly inside [v − error, v + error]
// ulps and to be no dyadic rational (so never a tie and never exact): true
// and the result with its flags when every value in that interval rounds
// alike; false when a rounding boundary (or zero, or the edge of the
// subnormal range) lies inside.
bool RoundsUniquely(const Fixed& v, uint64_t errorUlps, uint64_t factor, int exponent, soft::Result& out);

}  // namespace velmora::fixed
