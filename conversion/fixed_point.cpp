#include "fixed_point.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace velmora::fixed {

namespace {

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

// r = a + b over `size` limbs (modulo 2^(64 size)).
void AddLimbs(Limb* r, const Limb* a, const Limb* b, int size) {
  Limb carry = 0;
  for (int i = 0; i < size; ++i) {
    const Limb s = a[i] + carry;
    const Limb c1 = s < carry;
    r[i] = s + b[i];
    carry = c1 + (r[i] < s);
  }
}

void NegateLimbs(Limb* r, const Limb* a, int size) {
  Limb carry = 1;
  for (int i = 0; i < size; ++i) {
    r[i] = ~a[i] + carry;
    carry = carry && r[i] == 0;
  }
}

// The 64 bits of `v` (an unsigned number of `size` limbs) from bit `position`
// up; bits below bit 0 and above the top are zero.
Limb BitsAt(const Limb* v, int size, int position) {
  auto limbAt = [&](int i) -> Limb { return i >= 0 && i < size ? v[i] : 0; };
  const int limb = position >= 0 ? position / kLimbBits : -((-position + kLimbBits - 1) / kLimbBits);
  const int shift = position - limb * kLimbBits;
  if (shift == 0) return limbAt(limb);
  return (limbAt(limb) >> shift) | (limbAt(limb + 1) << (kLimbBits - shift));
}

}  // namespace

Fixed::Fixed(int fractionLimbs) : n_(fractionLimbs) {
  if (Size() > kInlineLimbs) heap_ = std::make_unique<Limb[]>(Size());
}

Fixed::Fixed(const Fixed& other) : Fixed(other.n_) { std::copy(other.Limbs(), other.Limbs() + Size(), Limbs()); }

Fixed& Fixed::operator=(const Fixed& other) {
  if (this != &other) *this = Fixed(other);
  return *this;
}

Fixed Fixed::FromInt(int64_t v, int fractionLimbs) {
  Fixed r(fractionLimbs);
  r.Limbs()[fractionLimbs] = static_cast<Limb>(v);
  return r;
}

Fixed Fixed::FromScaled(uint64_t significand, int exponent, bool negative, int fractionLimbs) {
  Fixed r(fractionLimbs);
  Limb* l = r.Limbs();
  // The significand's lowest bit lands at bit `position` of the limbs.
  const int position = exponent + kLimbBits * fractionLimbs;
  for (int i = 0; i < r.Size(); ++i) {
    const int shift = position - i * kLimbBits;  // where the significand starts, relative to limb i
    if (shift <= -kLimbBits || shift >= kLimbBits) continue;
    l[i] = shift >= 0 ? significand << shift : significand >> -shift;
  }
  return negative ? -r : r;
}

Fixed Fixed::FromLimbs(const Limb* limbs, int storedFractionLimbs, int fractionLimbs) {
  Fixed r(fractionLimbs);
  const int drop = storedFractionLimbs - fractionLimbs;
  for (int i = 0; i < r.Size(); ++i) r.Limbs()[i] = limbs[i + drop];
  return r;
}

bool Fixed::IsZero() const {
  const Limb* l = Limbs();
  return std::all_of(l, l + Size(), [](Limb v) { return v == 0; });
}

Fixed operator+(const Fixed& a, const Fixed& b) {
  Fixed r(a.n_);
  AddLimbs(r.Limbs(), a.Limbs(), b.Limbs(), r.Size());
  return r;
}

Fixed Fixed::operator-() const {
  Fixed r(n_);
  NegateLimbs(r.Limbs(), Limbs(), Size());
  return r;
}

Fixed operator-(const Fixed& a, const Fixed& b) {
  Fixed r(a.n_);
  const Limb* x = a.Limbs();
  const Limb* y = b.Limbs();
  Limb* out = r.Limbs();
  Limb borrow = 0;
  for (int i = 0; i < r.Size(); ++i) {
    const Limb d = x[i] - y[i];
    out[i] = d - borrow;
    borrow = (x[i] < y[i]) || (d < borrow);
  }
  return r;
}

Fixed operator*(const Fixed& a, const Fixed& b) {
  const int size = a.Size(), n = a.n_;
  // The magnitudes, negated into scratch only when negative.
  Scratch scratch(4 * size);
  Limb* t = scratch.data();
  Limb* spare = t + 2 * size;
  const Limb* xl = a.Limbs();
  const Limb* yl = b.Limbs();
  if (a.IsNegative()) {
    NegateLimbs(spare, xl, size);
    xl = spare;
  }
  if (b.IsNegative()) {
    NegateLimbs(spare + size, yl, size);
    yl = spare + size;
  }
  for (int i = 0; i < size; ++i) {
    if (xl[i] == 0) continue;
    Limb carry = 0;
    for (int j = 0; j < size; ++j) {
      const WideProduct p = MultiplyWide(xl[i], yl[j]);
      const Limb lo = p.lo + carry;
      Limb hi = p.hi + (lo < carry);
      t[i + j] += lo;
      hi += t[i + j] < lo;
      carry = hi;
    }
    t[i + size] = carry;
  }
  // The product has 2n fraction limbs: keep the top n (truncated toward zero).
  Fixed r(n);
  Limb* out = r.Limbs();
  if (a.IsNegative() != b.IsNegative()) {
    NegateLimbs(out, t + n, size);
  } else {
    std::copy(t + n, t + n + size, out);
  }
  return r;
}

Fixed Fixed::Times(uint32_t k) const {
  Fixed r(n_);
  const Fixed m = Magnitude();
  Limb carry = 0;
  for (int i = 0; i < Size(); ++i) {
    const WideProduct p = MultiplyWide(m.Limbs()[i], k);
    r.Limbs()[i] = p.lo + carry;
    carry = p.hi + (r.Limbs()[i] < carry);
  }
  return IsNegative() ? -r : r;
}

Fixed Fixed::Over(uint32_t d) const {
  // Long division in 32-bit halves: each partial dividend stays below d·2^32.
  Fixed r(n_);
  const Fixed m = Magnitude();
  uint64_t rest = 0;
  for (int i = Size() - 1; i >= 0; --i) {
    const Limb v = m.Limbs()[i];
    const uint64_t high = (rest << 32) | (v >> 32);
    rest = high % d;
    const uint64_t low = (rest << 32) | (v & 0xFFFFFFFFu);
    rest = low % d;
    r.Limbs()[i] = ((high / d) << 32) | (low / d);
  }
  return IsNegative() ? -r : r;
}

Fixed Fixed::Over(const Fixed& divisor) const {
  // Restoring division, a bit at a time, of |this| × 2^(64n) by the divisor:
  // slow, and used only where a rounding was left undecided.
  const int size = Size();
  const Fixed m = Magnitude();
  const int numeratorLimbs = size + n_;
  Scratch numeratorScratch(numeratorLimbs), restScratch(size + 1), quotientScratch(numeratorLimbs);
  Limb* numerator = numeratorScratch.data();
  Limb* rest = restScratch.data();
  Limb* quotient = quotientScratch.data();
  std::copy(m.Limbs(), m.Limbs() + size, numerator + n_);
  const Limb* d = divisor.Limbs();
  for (int bit = numeratorLimbs * kLimbBits - 1; bit >= 0; --bit) {
    // rest = 2 rest + the next bit of the numerator.
    for (int i = size; i > 0; --i) rest[i] = (rest[i] << 1) | (rest[i - 1] >> (kLimbBits - 1));
    rest[0] = (rest[0] << 1) | ((numerator[bit / kLimbBits] >> (bit % kLimbBits)) & 1);
    // rest ≥ divisor (the divisor has `size` limbs, rest one more)?
    bool geq = rest[size] != 0;
    if (!geq) {
      geq = true;
      for (int i = size - 1; i >= 0; --i) {
        if (rest[i] != d[i]) {
          geq = rest[i] > d[i];
          break;
        }
      }
    }
    if (geq) {
      Limb borrow = 0;
      for (int i = 0; i <= size; ++i) {
        const Limb di = i < size ? d[i] : 0;
        const Limb r = rest[i] - di - borrow;
        borrow = (rest[i] < di) || (rest[i] - di < borrow);
        rest[i] = r;
      }
      quotient[bit / kLimbBits] |= Limb{1} << (bit % kLimbBits);
    }
  }
  Fixed r(n_);
  std::copy(quotient, quotient + size, r.Limbs());
  return IsNegative() ? -r : r;
}

Fixed Fixed::ShiftedRight(int bits) const {
  Fixed r(n_);
  const Fixed m = Magnitude();
  for (int i = 0; i < Size(); ++i) r.Limbs()[i] = BitsAt(m.Limbs(), Size(), i * kLimbBits + bits);
  return IsNegative() ? -r : r;
}

Fixed Fixed::PlusUlps(uint64_t ulps) const {
  Fixed e(n_);
  e.Limbs()[0] = ulps;
  return *this + e;
}

Fixed Fixed::MinusUlps(uint64_t ulps) const {
  Fixed e(n_);
  e.Limbs()[0] = ulps;
  return *this - e;
}

namespace {

// v × factor × 2^exponent rounded once, for a v that is not an exact
// extended number: its bits below the 128 kept are taken as nonzero.
soft::Result RoundInexact(const Fixed& v, uint64_t factor, int exponent) {
  const bool negative = v.IsNegative();
  const Fixed m = negative ? -v : v;
  const int size = m.Size() + 1;
  Scratch scratch(size);
  Limb* p = scratch.data();
  Limb carry = 0;
  for (int i = 0; i < m.Size(); ++i) {
    const WideProduct q = MultiplyWide(m.Limbs()[i], factor);
    p[i] = q.lo + carry;
    carry = q.hi + (p[i] < carry);
  }
  p[size - 1] = carry;
  int top = size - 1;
  while (top >= 0 && p[top] == 0) --top;
  if (top < 0) return {ExtendedBits::Zero(negative), 0};
  const int topBit = top * kLimbBits + (kLimbBits - 1 - std::countl_zero(p[top]));
  const Limb high = BitsAt(p, size, topBit - 63);
  // The sticky bit: the value has nonzero bits below any window.
  const Limb low = BitsAt(p, size, topBit - 127) | 1;
  return soft::RoundToExtended(negative, topBit + exponent - kLimbBits * v.FractionLimbs(), high, low);
}

}  // namespace

bool RoundsUniquely(const Fixed& v, uint64_t errorUlps, uint64_t factor, int exponent, soft::Result& out) {
  const Fixed low = v.MinusUlps(errorUlps), high = v.PlusUlps(errorUlps);
  if (low.IsNegative() != high.IsNegative() || low.IsZero() || high.IsZero()) return false;
  const soft::Result a = RoundInexact(low, factor, exponent), b = RoundInexact(high, factor, exponent);
  if (a.value != b.value || a.flags != b.flags) return false;
  out = a;
  return true;
}

}  // namespace velmora::fixed
