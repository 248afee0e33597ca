// The extended number on the x87 unit itself: a long double, each operation
// one instruction. Read through extended.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "extended_bits.h"
#include "fpu.h"

namespace velmora::x87 {

using Value = long double;

// The bytes as the unit stores them (little-endian, the exponent word after
// the significand) in a long double's storage, padding zeroed. Built byte by
// byte so that constants are exact at compile time too, infinities and NaNs
// included, whatever the floating-point flags.
constexpr Value FromBits(ExtendedBits b) {
  struct Raw {
    unsigned char bytes[sizeof(long double)];
  } raw{};
  for (int i = 0; i < 8; ++i) raw.bytes[i] = static_cast<unsigned char>(b.mantissa >> (8 * i));
  raw.bytes[8] = static_cast<unsigned char>(b.signExponent);
  raw.bytes[9] = static_cast<unsigned char>(b.signExponent >> 8);
  return std::bit_cast<long double>(raw);
}

inline ExtendedBits ToBits(const Value& v) {
  unsigned char raw[10];
  std::memcpy(raw, &v, 10);
  ExtendedBits b;
  std::memcpy(&b.mantissa, raw, 8);
  std::memcpy(&b.signExponent, raw + 8, 2);
  return b;
}

constexpr Value FromInt(int64_t i) { return static_cast<long double>(i); }
inline Value FromDouble(double d) { return d; }

// Rounded to the 64-bit double format (FSTP m64).
inline double ToDouble(const Value& v) {
  double d;
  uint16_t sw;
  __asm__ volatile("fldt %2\n\tfstpl %0\n\tfnstsw %1" : "=m"(d), "=a"(sw) : "m"(v));
  fpu::Check(sw);
  return d;
}

// Each operation is one instruction (or a load and an instruction) inside an
// asm block of its own, so that the compiler can neither fold, fuse nor
// reorder it, followed by the status read. The binary ones load a, then b:
// b is st(0), a st(1). (In the assembler's syntax "fsubrp"/"fdivrp" compute
// st(1) - st(0) and st(1) / st(0).)
#define VELMORA_X87_UNARY(name, instructions)                                    \
  inline Value name(const Value& x) {                                            \
    long double r;                                                               \
    uint16_t sw;                                                                 \
    __asm__ volatile(instructions "\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(x)); \
    fpu::Check(sw);                                                              \
    return r;                                                                    \
  }
#define VELMORA_X87_BINARY(name, instructions)                                                                    \
  inline Value name(const Value& a, const Value& b) {                                                             \
    long double r;                                                                                                \
    uint16_t sw;                                                                                                  \
    __asm__ volatile("fldt %2\n\tfldt %3\n\t" instructions "\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a), "m"(b)); \
    fpu::Check(sw);                                                                                               \
    return r;                                                                                                     \
  }
VELMORA_X87_BINARY(Add, "faddp")
VELMORA_X87_BINARY(Subtract, "fsubrp")
VELMORA_X87_BINARY(Multiply, "fmulp")
VELMORA_X87_BINARY(Divide, "fdivrp")

// Comparisons are exact; no operand of the conversion is ever a NaN.
inline bool Equal(const Value& a, const Value& b) { return a == b; }
inline bool Less(const Value& a, const Value& b) { return a < b; }

// The exact steps of the power function are single instructions. (The
// logarithm and the power of two are correctly rounded in elementary.cpp
// instead: the unit's own FYL2X and F2XM1 can miss by a unit in the last
// place.)

// t × log2(e) (FLDL2E, FMUL).
VELMORA_X87_UNARY(TimesLog2E, "fldl2e\n\tfldt %2\n\tfmulp")
// y rounded to a whole number under the mode's rounding (FRNDINT).
VELMORA_X87_UNARY(RoundToWhole, "fldt %2\n\tfrndint")
// st(0) × 2^st(1) for a whole st(1) (FSCALE), popping the power.
VELMORA_X87_BINARY(ScaledByPowerOfTwo, "fscale\n\tfstp %%st(1)")
#undef VELMORA_X87_UNARY
#undef VELMORA_X87_BINARY

// h × 2^i for a whole i.
inline Value ScaleByPowerOfTwo(const Value& h, const Value& i) { return ScaledByPowerOfTwo(i, h); }

// A step computed in software: the unit's status word is its own, and the
// step's flags are only checked.
inline void KeepFlags(uint16_t) {}

}  // namespace velmora::x87
