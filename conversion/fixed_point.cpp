#include "fixed_point.h"

#include <bit>

namespace velmora::fixed {

namespace limbs {

void OverFixed(Limb* r, const Limb* a, const Limb* divisor, int n) {
  // Restoring division, a bit at a time, of |a| × 2^(64n) by the divisor.
  const int size = n + 1;
  const int numeratorLimbs = size + n;
  Scratch spare(size), numeratorScratch(numeratorLimbs), restScratch(size + 1), quotientScratch(numeratorLimbs);
  const Limb* m = Magnitude(a, size, spare.data());
  Limb* numerator = numeratorScratch.data();
  Limb* rest = restScratch.data();
  Limb* quotient = quotientScratch.data();
  std::copy(m, m + size, numerator + n);
  for (int bit = numeratorLimbs * kLimbBits - 1; bit >= 0; --bit) {
    // rest = 2 rest + the next bit of the numerator.
    for (int i = size; i > 0; --i) rest[i] = (rest[i] << 1) | (rest[i - 1] >> (kLimbBits - 1));
    rest[0] = (rest[0] << 1) | ((numerator[bit / kLimbBits] >> (bit % kLimbBits)) & 1);
    // rest ≥ divisor (the divisor has `size` limbs, rest one more)?
    bool geq = rest[size] != 0;
    if (!geq) {
      geq = true;
      for (int i = size - 1; i >= 0; --i) {
        if (rest[i] != divisor[i]) {
          geq = rest[i] > divisor[i];
          break;
        }
      }
    }
    if (geq) {
      Limb borrow = 0;
      for (int i = 0; i <= size; ++i) {
        const Limb d = i < size ? divisor[i] : 0;
        const Limb difference = rest[i] - d;
        const Limb b1 = rest[i] < d;
        rest[i] = difference - borrow;
        borrow = b1 | (difference < borrow);
      }
      quotient[bit / kLimbBits] |= Limb{1} << (bit % kLimbBits);
    }
  }
  std::copy(quotient, quotient + size, r);
  if (IsNegative(a, size)) Negate(r, r, size);
}

}  // namespace limbs

namespace {

// |v| × factor × 2^(exponent − 64n) rounded once with v's sign, for a value
// that is no exact extended number: its bits below the 128 kept are taken as
// nonzero.
soft::Result RoundInexact(const Limb* v, int n, uint64_t factor, int exponent) {
  const int size = n + 1;
  limbs::Scratch spare(size), product(size + 1);
  const bool negative = limbs::IsNegative(v, size);
  const Limb* m = limbs::Magnitude(v, size, spare.data());
  Limb* p = product.data();
  Limb carry = 0;
  for (int i = 0; i < size; ++i) {
    const WideProduct q = MultiplyWide(m[i], factor);
    p[i] = q.lo + carry;
    carry = q.hi + (p[i] < carry);
  }
  p[size] = carry;
  int top = size;
  while (top >= 0 && p[top] == 0) --top;
  if (top < 0) return {ExtendedBits::Zero(negative), 0};
  const int topBit = top * kLimbBits + (kLimbBits - 1 - std::countl_zero(p[top]));
  const Limb high = limbs::BitsAt(p, size + 1, topBit - 63);
  const Limb low = limbs::BitsAt(p, size + 1, topBit - 127) | 1;  // the sticky bit
  return soft::RoundToExtended(negative, topBit + exponent - kLimbBits * n, high, low);
}

}  // namespace

bool RoundsUniquely(const Limb* v, int n, uint64_t errorUlps, uint64_t factor, int exponent, soft::Result& out) {
  const int size = n + 1;
  limbs::Scratch error(size), low(size), high(size);
  error.data()[0] = errorUlps;
  limbs::Subtract(low.data(), v, error.data(), size);
  limbs::Add(high.data(), v, error.data(), size);
  if (limbs::IsNegative(low.data(), size) != limbs::IsNegative(high.data(), size) || limbs::IsZero(low.data(), size) ||
      limbs::IsZero(high.data(), size)) {
    return false;
  }
  const soft::Result a = RoundInexact(low.data(), n, factor, exponent);
  const soft::Result b = RoundInexact(high.data(), n, factor, exponent);
  if (a.value != b.value || a.flags != b.flags) return false;
  out = a;
  return true;
}

}  // namespace velmora::fixed
