// The 80-bit extended format in portable C++: the operations of the x87 unit
// at 64-bit precision with rounding to nearest, ties to even, computed on bit
// patterns, with the fault flags each one raises. Every result is meant to be
// bit-identical to the unit's, for every operand: zeros of both signs,
// subnormals, infinities, NaNs and the encodings the unit rejects.
#pragma once

#include <cstdint>

#include "extended_bits.h"

namespace velmora {

namespace soft {

using fpu::kInvalid, fpu::kDenormal, fpu::kZeroDivide, fpu::kOverflow, fpu::kUnderflow, fpu::kInexact;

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

// sign × (high·2^64 + low) × 2^(exponent − 127), rounded once (underflow
// and overflow included): the end of every operation above.
Result RoundToExtended(bool negative, int exponent, uint64_t high, uint64_t low);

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
