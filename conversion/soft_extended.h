// The 80-bit extended format in portable C++: the operations of the x87 unit
// at 64-bit precision with rounding to nearest, ties to even, computed on bit
// patterns, with the fault flags each one raises. Every result is meant to be
// bit-identical to the unit's, for every operand: zeros of both signs,
// subnormals, infinities, NaNs and the encodings the unit rejects.
#pragma once

#include <cstdint>

namespace velmora {

// The layout of the 80-bit format: a 16-bit word with the sign bit and the
// 15-bit biased exponent, then a 64-bit significand whose top bit is the
// explicit integer bit (unlike the binary32/64 formats, where it is implied).
inline constexpr uint16_t kExtendedSignBit = 0x8000;
inline constexpr uint16_t kExtendedExponentMask = 0x7FFF;  // all ones: infinities and NaNs
inline constexpr int kExtendedExponentBias = 16383;         // 2^14 − 1
inline constexpr uint64_t kExtendedIntegerBit = uint64_t{1} << 63;
inline constexpr int kExtendedFractionBits = 63;  // below the integer bit

// Raw 80-bit pattern, read through the layout above.
struct ExtendedBits {
  uint16_t signExponent = 0;
  uint64_t mantissa = 0;
  friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;

  constexpr bool IsNegative() const { return signExponent & kExtendedSignBit; }
  constexpr int BiasedExponent() const { return signExponent & kExtendedExponentMask; }
  constexpr bool HasMaxExponent() const { return BiasedExponent() == kExtendedExponentMask; }
  constexpr bool HasIntegerBit() const { return mantissa & kExtendedIntegerBit; }
  constexpr bool IsZero() const { return BiasedExponent() == 0 && mantissa == 0; }
  // Infinities and NaNs are told apart by the fraction below the integer bit.
  constexpr bool IsInfinite() const { return HasMaxExponent() && (mantissa << 1) == 0; }
  constexpr bool IsNaN() const { return HasMaxExponent() && (mantissa << 1) != 0; }
  constexpr bool IsSubnormal() const { return BiasedExponent() == 0 && mantissa != 0; }
  // The power of two of the integer bit: a subnormal's is that of the smallest normal.
  constexpr int UnbiasedExponent() const {
    return (BiasedExponent() == 0 ? 1 : BiasedExponent()) - kExtendedExponentBias;
  }

  static constexpr ExtendedBits Infinity(bool negative) {
    return {static_cast<uint16_t>(kExtendedExponentMask | (negative ? kExtendedSignBit : 0)), kExtendedIntegerBit};
  }
  static constexpr ExtendedBits Zero(bool negative) {
    return {static_cast<uint16_t>(negative ? kExtendedSignBit : 0), 0};
  }
  // The quiet NaN the unit delivers for an invalid operation: negative, with
  // the integer bit and the top fraction bit set.
  static constexpr ExtendedBits Indefinite() { return {0xFFFF, 0xC000000000000000u}; }
};

namespace soft {

// Flag bits, as in the unit's status word.
inline constexpr uint16_t kInvalid = 0x01;
inline constexpr uint16_t kDenormal = 0x02;
inline constexpr uint16_t kZeroDivide = 0x04;
inline constexpr uint16_t kOverflow = 0x08;
inline constexpr uint16_t kUnderflow = 0x10;
inline constexpr uint16_t kInexact = 0x20;

using Bits = ExtendedBits;

// A result and the flags the operation raised (all faults masked).
struct Result {
  Bits value;
  uint16_t flags = 0;
};

Result Add(Bits a, Bits b);
Result Subtract(Bits a, Bits b);
Result Multiply(Bits a, Bits b);
Result Divide(Bits a, Bits b);
// To a whole number, ties to even (FRNDINT).
Result RoundToWhole(Bits a);
// a × 2^trunc(b) (FSCALE).
Result Scale(Bits a, Bits b);

// -1, 0 or 1 as a is less than, equal to or greater than b (the zeros are
// equal); 2 when they are unordered (a NaN or an unsupported encoding).
int Compare(Bits a, Bits b);

// The 64-bit double pattern, rounded (FST m64), and back, exactly (FLD m64).
struct DoubleResult {
  uint64_t value;
  uint16_t flags = 0;
};
DoubleResult ToDouble(Bits a);
Result FromDouble(uint64_t d);

}  // namespace soft
}  // namespace velmora
