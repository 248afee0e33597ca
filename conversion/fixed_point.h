// A small multi-precision fixed-point number, for evaluating the elementary
// steps to more bits than the extended format has: a signed 64-bit integer
// part and `n` fraction limbs of 64 bits, in two's complement, least
// significant limb first. One unit in the last place (ulp) is 2^(-64n).
//
// Sums, differences and products by small integers are exact; products and
// quotients are truncated, each within one ulp of the exact result. The
// evaluations count their errors in ulps with these rules.
//
// One set of operations on limb arrays, held two ways: `Fixed128` with two
// fraction limbs inside the object (the fast evaluations, where the compiler
// sees every size), and `Fixed` with any number chosen at run time (Ziv's
// rounds of growing precision).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "soft_extended.h"
#include "wide_multiply.h"

namespace velmora::fixed {

using Limb = uint64_t;
inline constexpr int kLimbBits = 64;

namespace limbs {

// Scratch limbs: on the stack for the small numbers, on the heap beyond.
class Scratch {
 public:
  explicit Scratch(int size) {
    if (size > kStackLimbs) {
      heap_.assign(size, 0);
    } else {
      std::fill(stack_, stack_ + size, 0);
    }
  }
  Limb* data() { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  static constexpr int kStackLimbs = 16;
  Limb stack_[kStackLimbs];
  std::vector<Limb> heap_;
};

inline bool IsNegative(const Limb* a, int size) { return a[size - 1] >> (kLimbBits - 1); }

inline bool IsZero(const Limb* a, int size) {
  return std::all_of(a, a + size, [](Limb v) { return v == 0; });
}

// r = a + b, a − b and −a over `size` limbs (modulo 2^(64 size)).
inline void Add(Limb* r, const Limb* a, const Limb* b, int size) {
  Limb carry = 0;
  for (int i = 0; i < size; ++i) {
    const Limb s = a[i] + carry;
    const Limb c1 = s < carry;
    r[i] = s + b[i];
    carry = c1 + (r[i] < s);
  }
}

inline void Subtract(Limb* r, const Limb* a, const Limb* b, int size) {
  Limb borrow = 0;
  for (int i = 0; i < size; ++i) {
    const Limb d = a[i] - b[i];
    const Limb b1 = a[i] < b[i];
    r[i] = d - borrow;
    borrow = b1 | (d < borrow);
  }
}

inline void Negate(Limb* r, const Limb* a, int size) {
  Limb carry = 1;
  for (int i = 0; i < size; ++i) {
    r[i] = ~a[i] + carry;
    carry = carry && r[i] == 0;
  }
}

// |a| into `spare` when a is negative; a itself otherwise.
inline const Limb* Magnitude(const Limb* a, int size, Limb* spare) {
  if (!IsNegative(a, size)) return a;
  Negate(spare, a, size);
  return spare;
}

// The signed fixed-point product of a and b (n fraction limbs each),
// truncated toward zero. `scratch` holds 4 (n + 1) zeroed limbs.
inline void Multiply(Limb* r, const Limb* a, const Limb* b, int n, Limb* scratch) {
  const int size = n + 1;
  Limb* t = scratch;
  const Limb* x = Magnitude(a, size, scratch + 2 * size);
  const Limb* y = Magnitude(b, size, scratch + 3 * size);
  for (int i = 0; i < size; ++i) {
    if (x[i] == 0) continue;
    Limb carry = 0;
    for (int j = 0; j < size; ++j) {
      const WideProduct p = MultiplyWide(x[i], y[j]);
      const Limb lo = p.lo + carry;
      Limb hi = p.hi + (lo < carry);
      t[i + j] += lo;
      hi += t[i + j] < lo;
      carry = hi;
    }
    t[i + size] = carry;
  }
  // The product has 2n fraction limbs: the top n are kept.
  if (IsNegative(a, size) != IsNegative(b, size)) {
    Negate(r, t + n, size);
  } else {
    std::copy(t + n, t + n + size, r);
  }
}

// r = a × k, exact for a product in range.
inline void Times(Limb* r, const Limb* a, uint32_t k, int size, Limb* spare) {
  const Limb* m = Magnitude(a, size, spare);
  Limb carry = 0;
  for (int i = 0; i < size; ++i) {
    const WideProduct p = MultiplyWide(m[i], k);
    r[i] = p.lo + carry;
    carry = p.hi + (r[i] < carry);
  }
  if (IsNegative(a, size)) Negate(r, r, size);
}

// r = a / d truncated toward zero: long division in 32-bit halves, each
// partial dividend below d·2^32.
inline void Over(Limb* r, const Limb* a, uint32_t d, int size, Limb* spare) {
  const Limb* m = Magnitude(a, size, spare);
  uint64_t rest = 0;
  for (int i = size - 1; i >= 0; --i) {
    const uint64_t high = (rest << 32) | (m[i] >> 32);
    rest = high % d;
    const uint64_t low = (rest << 32) | (m[i] & 0xFFFFFFFFu);
    rest = low % d;
    r[i] = ((high / d) << 32) | (low / d);
  }
  if (IsNegative(a, size)) Negate(r, r, size);
}

// The 64 bits of the unsigned `v` from bit `position` up; bits below bit 0
// and above the top are zero.
inline Limb BitsAt(const Limb* v, int size, int position) {
  auto limbAt = [&](int i) -> Limb { return i >= 0 && i < size ? v[i] : 0; };
  const int limb = position >= 0 ? position / kLimbBits : -((-position + kLimbBits - 1) / kLimbBits);
  const int shift = position - limb * kLimbBits;
  if (shift == 0) return limbAt(limb);
  return (limbAt(limb) >> shift) | (limbAt(limb + 1) << (kLimbBits - shift));
}

// r = a / 2^bits, truncated toward zero.
inline void ShiftRight(Limb* r, const Limb* a, int bits, int size, Limb* spare) {
  const Limb* m = Magnitude(a, size, spare);
  for (int i = 0; i < size; ++i) r[i] = BitsAt(m, size, i * kLimbBits + bits);
  if (IsNegative(a, size)) Negate(r, r, size);
}

// r = significand × 2^exponent truncated toward zero, n fraction limbs.
inline void SetScaled(Limb* r, uint64_t significand, int exponent, bool negative, int n) {
  // The significand's lowest bit lands at bit `position`.
  const int position = exponent + kLimbBits * n;
  for (int i = 0; i <= n; ++i) {
    const int shift = position - i * kLimbBits;
    r[i] = shift <= -kLimbBits || shift >= kLimbBits ? 0 : shift >= 0 ? significand << shift : significand >> -shift;
  }
  if (negative) Negate(r, r, n + 1);
}

// r = a / divisor for a divisor > 0, truncated toward zero (bit by bit: slow,
// for the rounds of growing precision only).
void OverFixed(Limb* r, const Limb* a, const Limb* divisor, int n);

}  // namespace limbs

// Two fraction limbs inside the object.
class InlineLimbs {
 public:
  static constexpr int kFraction = 2;
  explicit InlineLimbs(int) {}
  int FractionLimbs() const { return kFraction; }
  Limb* Data() { return limbs_; }
  const Limb* Data() const { return limbs_; }

 private:
  Limb limbs_[kFraction + 1] = {};
};

// Any number of fraction limbs: up to three inside the object, more on the heap.
class HeapLimbs {
 public:
  explicit HeapLimbs(int fractionLimbs) : n_(fractionLimbs) {
    if (n_ + 1 > kInline) heap_ = std::make_unique<Limb[]>(n_ + 1);
  }
  HeapLimbs(const HeapLimbs& other) : HeapLimbs(other.n_) { std::copy(other.Data(), other.Data() + n_ + 1, Data()); }
  HeapLimbs& operator=(const HeapLimbs& other) {
    if (this != &other) *this = HeapLimbs(other);
    return *this;
  }
  HeapLimbs(HeapLimbs&&) noexcept = default;
  HeapLimbs& operator=(HeapLimbs&&) noexcept = default;
  int FractionLimbs() const { return n_; }
  Limb* Data() { return heap_ ? heap_.get() : inline_; }
  const Limb* Data() const { return heap_ ? heap_.get() : inline_; }

 private:
  static constexpr int kInline = 4;
  int n_;
  Limb inline_[kInline] = {};
  std::unique_ptr<Limb[]> heap_;
};

template <typename Storage>
class BasicFixed {
 public:
  // Zero, with `fractionLimbs` limbs below the point.
  explicit BasicFixed(int fractionLimbs) : s_(fractionLimbs) {}
  static BasicFixed FromInt(int64_t v, int fractionLimbs) {
    BasicFixed r(fractionLimbs);
    r.Limbs()[fractionLimbs] = static_cast<Limb>(v);
    return r;
  }
  // significand × 2^exponent, truncated toward zero below the last place.
  static BasicFixed FromScaled(uint64_t significand, int exponent, bool negative, int fractionLimbs) {
    BasicFixed r(fractionLimbs);
    limbs::SetScaled(r.Limbs(), significand, exponent, negative, fractionLimbs);
    return r;
  }
  // A constant from a table that holds `storedFractionLimbs` (at least as
  // many), truncated.
  static BasicFixed FromLimbs(const Limb* stored, int storedFractionLimbs, int fractionLimbs) {
    BasicFixed r(fractionLimbs);
    std::copy(stored + storedFractionLimbs - fractionLimbs, stored + storedFractionLimbs + 1, r.Limbs());
    return r;
  }

  int FractionLimbs() const { return s_.FractionLimbs(); }
  int Size() const { return FractionLimbs() + 1; }
  const Limb* Limbs() const { return s_.Data(); }
  Limb* Limbs() { return s_.Data(); }
  bool IsNegative() const { return limbs::IsNegative(Limbs(), Size()); }
  bool IsZero() const { return limbs::IsZero(Limbs(), Size()); }
  // The integer part, rounded toward −∞.
  int64_t Floor() const { return static_cast<int64_t>(Limbs()[FractionLimbs()]); }

  friend BasicFixed operator+(const BasicFixed& a, const BasicFixed& b) {
    BasicFixed r(a.FractionLimbs());
    limbs::Add(r.Limbs(), a.Limbs(), b.Limbs(), r.Size());
    return r;
  }
  friend BasicFixed operator-(const BasicFixed& a, const BasicFixed& b) {
    BasicFixed r(a.FractionLimbs());
    limbs::Subtract(r.Limbs(), a.Limbs(), b.Limbs(), r.Size());
    return r;
  }
  BasicFixed operator-() const {
    BasicFixed r(FractionLimbs());
    limbs::Negate(r.Limbs(), Limbs(), Size());
    return r;
  }
  // Within 1 ulp.
  friend BasicFixed operator*(const BasicFixed& a, const BasicFixed& b) {
    BasicFixed r(a.FractionLimbs());
    limbs::Scratch scratch(4 * r.Size());
    limbs::Multiply(r.Limbs(), a.Limbs(), b.Limbs(), r.FractionLimbs(), scratch.data());
    return r;
  }
  // Exact.
  BasicFixed Times(uint32_t k) const {
    BasicFixed r(FractionLimbs());
    limbs::Scratch spare(Size());
    limbs::Times(r.Limbs(), Limbs(), k, Size(), spare.data());
    return r;
  }
  // Within 1 ulp.
  BasicFixed Over(uint32_t d) const {
    BasicFixed r(FractionLimbs());
    limbs::Scratch spare(Size());
    limbs::Over(r.Limbs(), Limbs(), d, Size(), spare.data());
    return r;
  }
  // For a divisor > 0; within 1 ulp.
  BasicFixed Over(const BasicFixed& divisor) const {
    BasicFixed r(FractionLimbs());
    limbs::OverFixed(r.Limbs(), Limbs(), divisor.Limbs(), FractionLimbs());
    return r;
  }
  // Within 1 ulp.
  BasicFixed ShiftedRight(int bits) const {
    BasicFixed r(FractionLimbs());
    limbs::Scratch spare(Size());
    limbs::ShiftRight(r.Limbs(), Limbs(), bits, Size(), spare.data());
    return r;
  }

 private:
  Storage s_;
};

using Fixed128 = BasicFixed<InlineLimbs>;
using Fixed = BasicFixed<HeapLimbs>;

// The extended number nearest to the exact value v × factor × 2^exponent,
// where the exact value is known to lie strictly inside [v − error, v + error]
// ulps and to be no dyadic rational (so never a tie and never exact): true
// and the result with its flags when every value in that interval rounds
// alike; false when a rounding boundary (or zero, or the edge of the
// subnormal range) lies inside.
bool RoundsUniquely(const Limb* v, int fractionLimbs, uint64_t errorUlps, uint64_t factor, int exponent,
                    soft::Result& out);
template <typename Storage>
bool RoundsUniquely(const BasicFixed<Storage>& v, uint64_t errorUlps, uint64_t factor, int exponent,
                    soft::Result& out) {
  return RoundsUniquely(v.Limbs(), v.FractionLimbs(), errorUlps, factor, exponent, out);
}

}  // namespace velmora::fixed
