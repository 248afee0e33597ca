// The 80-bit extended format's layout and the unit's fault flags: what both
// backends, the software arithmetic and the tests read numbers through.
#pragma once

#include <bit>
#include <cstdint>

namespace velmora {

// The layout of the 80-bit format: a 16-bit word with the sign bit and the
// 15-bit biased exponent, then a 64-bit significand whose top bit is the
// explicit integer bit (unlike the binary32/64 formats, where it is implied).
inline constexpr uint16_t kExtendedSignBit = 0x8000;
inline constexpr uint16_t kExtendedExponentMask = 0x7FFF;  // all ones: infinities and NaNs
inline constexpr int kExtendedExponentBias = 16383;        // 2^14 − 1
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

// The pattern of a whole number below 2^64, exactly.
constexpr ExtendedBits BitsOfUInt64(uint64_t u) {
  if (u == 0) return {};
  const int shift = std::countl_zero(u);
  return {static_cast<uint16_t>(kExtendedExponentBias + kExtendedFractionBits - shift), u << shift};
}

namespace fpu {

// Fault flags of the unit's status word, which are also the mask bits of its
// control word.
inline constexpr uint16_t kInvalid = 0x01;
inline constexpr uint16_t kDenormal = 0x02;
inline constexpr uint16_t kZeroDivide = 0x04;
inline constexpr uint16_t kOverflow = 0x08;
inline constexpr uint16_t kUnderflow = 0x10;
inline constexpr uint16_t kInexact = 0x20;
inline constexpr uint16_t kAllFaults = 0x3F;

}  // namespace fpu
}  // namespace velmora
