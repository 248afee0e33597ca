// The extended number in portable software: a bit pattern, each operation
// one call into soft_extended.cpp, its flags kept in a status word of its own.
// Read through extended.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "extended_bits.h"
#include "fpu.h"
#include "soft_extended.h"

namespace velmora::software {

using Value = ExtendedBits;

// The sticky fault flags of the software status word.
inline thread_local constinit uint16_t tStatus = 0;

inline void KeepFlags(uint16_t flags) { tStatus |= flags; }

inline Value Kept(const soft::Result& r) {
  KeepFlags(r.flags);
  fpu::Check(r.flags);
  return r.value;
}

constexpr Value FromBits(ExtendedBits b) { return b; }
constexpr ExtendedBits ToBits(const Value& v) { return v; }

constexpr Value FromInt(int64_t i) {
  const uint64_t magnitude = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
  Value v = BitsOfUInt64(magnitude);
  if (i < 0) v.signExponent |= kExtendedSignBit;
  return v;
}
// A double's bits and back, copied rather than cast: every standard library
// the core is built with has memcpy (not all have std::bit_cast).
inline uint64_t BitsOfDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
inline double DoubleOfBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline Value FromDouble(double d) { return Kept(soft::FromDouble(BitsOfDouble(d))); }

inline double ToDouble(const Value& v) {
  const soft::DoubleResult r = soft::ToDouble(v);
  KeepFlags(r.flags);
  fpu::Check(r.flags);
  return DoubleOfBits(r.value);
}

inline Value Add(const Value& a, const Value& b) { return Kept(soft::Add(a, b)); }
inline Value Subtract(const Value& a, const Value& b) { return Kept(soft::Subtract(a, b)); }
inline Value Multiply(const Value& a, const Value& b) { return Kept(soft::Multiply(a, b)); }
inline Value Divide(const Value& a, const Value& b) { return Kept(soft::Divide(a, b)); }

// Comparisons are exact; no operand of the conversion is ever a NaN.
inline bool Equal(const Value& a, const Value& b) { return soft::Compare(a, b) == 0; }
inline bool Less(const Value& a, const Value& b) { return soft::Compare(a, b) == -1; }

// log2(e) rounded to the extended format, the constant FLDL2E loads.
inline constexpr ExtendedBits kLog2E{0x3FFF, 0xB8AA3B295C17F0BCu};

inline Value TimesLog2E(const Value& t) { return Multiply(t, kLog2E); }
inline Value RoundToWhole(const Value& y) { return Kept(soft::RoundToWhole(y)); }
inline Value ScaleByPowerOfTwo(const Value& h, const Value& i) { return Kept(soft::Scale(h, i)); }

}  // namespace velmora::software
