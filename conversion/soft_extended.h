// The 80-bit extended format in portable C++: the operations of the x87 unit
// at 64-bit precision with rounding to nearest, ties to even, computed on bit
// patterns, with the fault flags each one raises. Every result is meant to be
// bit-identical to the unit's, for every operand: zeros of both signs,
// subnormals, infinities, NaNs and the encodings the unit rejects.
#pragma once

#include <cstdint>

namespace velmora {

// Raw 80-bit pattern: sign and 15-bit biased exponent, 64-bit significand with
// its explicit integer bit.
struct ExtendedBits {
  uint16_t signExponent = 0;
  uint64_t mantissa = 0;
  friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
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
