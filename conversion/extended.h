// The 80-bit extended number and the floating-point unit's modes.
//
// Every computation of the conversion goes through this header: the value type
// `Extended`, its four rounded operations, the elementary steps of the power and
// logarithm functions, and the control of the arithmetic and parse modes. Each
// operation rounds once to the extended format under the mode in force and is
// checked for the faults that mode reports; a reported fault re-initialises the
// unit and raises the failure of its class at that operation, which then
// delivers no result.
//
// Two backends give the same results: the x87 unit itself (the default on x86),
// and portable software (VELMORA_SOFT_EXTENDED) on bit patterns.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "failures.h"
#include "soft_extended.h"

namespace velmora {

namespace fpu {

// Fault flags of the status word, which are also the mask bits of the control word.
using soft::kInvalid, soft::kDenormal, soft::kZeroDivide, soft::kOverflow, soft::kUnderflow,
    soft::kInexact;
inline constexpr uint16_t kAllFaults = 0x3F;

// 64-bit significand, round to nearest; invalid, zero-divide and overflow reported.
inline constexpr uint16_t kArithmeticMode = 0x1332;
// The same precision and rounding with every fault masked.
inline constexpr uint16_t kParseMode = 0x133F;

// Faults that the current mode reports (the unmasked ones). The hardware itself
// always runs with every fault masked; reported faults are found by testing the
// status flags after each operation.
inline thread_local constinit uint16_t tReportedFaults = kAllFaults & ~kArithmeticMode;
inline thread_local constinit uint16_t tMode = kArithmeticMode;
inline thread_local constinit uint16_t tHardwareControlWord = 0;  // 0: not loaded yet
// The sticky fault flags of the software backend's status word.
inline thread_local constinit uint16_t tSoftStatus = 0;

// Initialises the unit and loads `mode`.
void Initialise(uint16_t mode = kArithmeticMode);
inline uint16_t Mode() { return tMode; }
void SetMode(uint16_t mode);
// Sticky fault flags of the status word.
uint16_t FaultFlags();
// Clears the flags of the faults a mode can report. (The masked flags of
// denormal operand, underflow and inexact result are never examined.)
void ClearFaultFlags();
// Re-initialises the unit in the current mode and throws the failure for the
// highest-priority fault in `faults`.
[[noreturn]] void RaiseFault(uint16_t faults);

inline void Check(uint16_t status) {
  if (status & tReportedFaults) [[unlikely]] RaiseFault(status & tReportedFaults);
}

// An operation computed in software: its flags join the software backend's
// status word (the x87 backend keeps its own), then are checked.
inline void Record(uint16_t flags) {
#if VELMORA_SOFT_EXTENDED
  tSoftStatus |= flags;
#endif
  Check(flags);
}

// Runs a block under another mode: saves the mode, clears the flags, switches;
// at the end clears the flags again and restores the saved mode.
class ModeScope {
 public:
  explicit ModeScope(uint16_t mode) : saved_(Mode()) {
    ClearFaultFlags();
    SetMode(mode);
  }
  ~ModeScope() {
    ClearFaultFlags();
    SetMode(saved_);
  }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

 private:
  uint16_t saved_;
};

}  // namespace fpu

class Extended;

// The elementary steps of the power and logarithm functions, each with one
// rounding at its end.
Extended LnTimesLog2(const Extended& x);                              // ln 2 × log2(x)
Extended Lg2TimesLog2(const Extended& x);                             // log10(2) × log2(x)
Extended TimesLog2E(const Extended& t);                               // t × log2(e)
Extended RoundToWhole(const Extended& y);                             // ties to even
Extended TwoToPowerMinusOne(const Extended& f);                       // 2^f − 1, |f| ≤ 1
Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i);     // h × 2^trunc(i)

class Extended {
 public:
  constexpr Extended() = default;

  static constexpr Extended FromBits(ExtendedBits bits) {
    Extended e;
    e.Store(bits);
    return e;
  }
#if VELMORA_SOFT_EXTENDED
  constexpr ExtendedBits Bits() const { return bits_; }
#else
  ExtendedBits Bits() const {
    unsigned char raw[10];
    std::memcpy(raw, &v_, 10);
    ExtendedBits b;
    std::memcpy(&b.mantissa, raw, 8);
    std::memcpy(&b.signExponent, raw + 8, 2);
    return b;
  }
#endif

  // Exact conversions.
  static constexpr Extended FromInt(int64_t i) {
#if VELMORA_SOFT_EXTENDED
    const uint64_t magnitude = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    Extended e = FromUInt64(magnitude);
    if (i < 0) e.bits_.signExponent |= kExtendedSignBit;
    return e;
#else
    return Extended(static_cast<long double>(i));
#endif
  }
  static constexpr Extended FromUInt64(uint64_t u) {
    if (u == 0) return Extended();
    const int shift = std::countl_zero(u);
    return FromBits({static_cast<uint16_t>(kExtendedExponentBias + kExtendedFractionBits - shift), u << shift});
  }
  static Extended FromDouble(double d) {
#if VELMORA_SOFT_EXTENDED
    const soft::Result r = soft::FromDouble(std::bit_cast<uint64_t>(d));
    fpu::Record(r.flags);
    return FromBits(r.value);
#else
    return Extended(static_cast<long double>(d));
#endif
  }
  // Rounded to the 64-bit double format; an overflow is reported like any fault.
  double ToDouble() const {
#if VELMORA_SOFT_EXTENDED
    const soft::DoubleResult r = soft::ToDouble(bits_);
    fpu::Record(r.flags);
    return std::bit_cast<double>(r.value);
#else
    double d;
    uint16_t sw;
    __asm__ volatile("fldt %2\n\tfstpl %0\n\tfnstsw %1" : "=m"(d), "=a"(sw) : "m"(v_));
    fpu::Check(sw);
    return d;
#endif
  }
  // Exact for whole numbers below 2^63 in magnitude.
  int64_t ToInt64() const {
    ExtendedBits b = Bits();
    int exponent = b.BiasedExponent() - kExtendedExponentBias;
    if (exponent < 0) return 0;
    auto magnitude = static_cast<int64_t>(b.mantissa >> (kExtendedFractionBits - exponent));
    return b.IsNegative() ? -magnitude : magnitude;
  }

  bool IsNegative() const { return Bits().IsNegative(); }
  int BiasedExponent() const { return Bits().BiasedExponent(); }
  bool IsZero() const { return Bits().IsZero(); }
  bool IsInfinite() const { return Bits().IsInfinite(); }
  bool IsNaN() const { return Bits().IsNaN(); }
  // Sign changes are exact and raise nothing.
  Extended Abs() const {
    ExtendedBits b = Bits();
    b.signExponent &= kExtendedExponentMask;
    return FromBits(b);
  }
  Extended operator-() const {
    ExtendedBits b = Bits();
    b.signExponent ^= kExtendedSignBit;
    return FromBits(b);
  }

  friend Extended operator+(const Extended& a, const Extended& b) { return Binary<Op::Add>(a, b); }
  friend Extended operator-(const Extended& a, const Extended& b) { return Binary<Op::Sub>(a, b); }
  friend Extended operator*(const Extended& a, const Extended& b) { return Binary<Op::Mul>(a, b); }
  friend Extended operator/(const Extended& a, const Extended& b) { return Binary<Op::Div>(a, b); }

  // Comparisons are exact; no operand of the conversion is ever a NaN.
#if VELMORA_SOFT_EXTENDED
  friend bool operator==(const Extended& a, const Extended& b) { return soft::Compare(a.bits_, b.bits_) == 0; }
  friend bool operator<(const Extended& a, const Extended& b) { return soft::Compare(a.bits_, b.bits_) == -1; }
  friend bool operator>(const Extended& a, const Extended& b) { return soft::Compare(a.bits_, b.bits_) == 1; }
  friend bool operator<=(const Extended& a, const Extended& b) { int c = soft::Compare(a.bits_, b.bits_); return c == -1 || c == 0; }
  friend bool operator>=(const Extended& a, const Extended& b) { int c = soft::Compare(a.bits_, b.bits_); return c == 1 || c == 0; }
#else
  friend bool operator==(const Extended& a, const Extended& b) { return a.v_ == b.v_; }
  friend bool operator<(const Extended& a, const Extended& b) { return a.v_ < b.v_; }
  friend bool operator>(const Extended& a, const Extended& b) { return a.v_ > b.v_; }
  friend bool operator<=(const Extended& a, const Extended& b) { return a.v_ <= b.v_; }
  friend bool operator>=(const Extended& a, const Extended& b) { return a.v_ >= b.v_; }
#endif

#if LDBL_MANT_DIG == 64
  // The host's long double, for tests and benchmarks that compare with the C
  // library (where the host's long double is this format).
  long double Host() const {
    long double v = 0;
    const ExtendedBits b = Bits();
    std::memcpy(&v, &b.mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.signExponent, 2);
    return v;
  }
  static Extended FromHost(long double v) {
    ExtendedBits b{};
    std::memcpy(&b.mantissa, &v, 8);
    std::memcpy(&b.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return FromBits(b);
  }
#endif

 private:
  enum class Op { Add, Sub, Mul, Div };

#if VELMORA_SOFT_EXTENDED
  constexpr void Store(ExtendedBits b) { bits_ = b; }

  template <Op op>
  static Extended Binary(const Extended& a, const Extended& b) {
    soft::Result r;
    if constexpr (op == Op::Add) r = soft::Add(a.bits_, b.bits_);
    if constexpr (op == Op::Sub) r = soft::Subtract(a.bits_, b.bits_);
    if constexpr (op == Op::Mul) r = soft::Multiply(a.bits_, b.bits_);
    if constexpr (op == Op::Div) r = soft::Divide(a.bits_, b.bits_);
    fpu::Record(r.flags);
    return FromBits(r.value);
  }

  ExtendedBits bits_;
#else
  constexpr explicit Extended(long double v) : v_(v) {}
  // The bytes as the unit stores them (little-endian, the exponent word after
  // the significand) in a long double's storage, padding zeroed. Built byte by
  // byte so that constants are exact at compile time too, infinities and NaNs
  // included, whatever the floating-point flags.
  constexpr void Store(ExtendedBits b) {
    struct Raw {
      unsigned char bytes[sizeof(long double)];
    } raw{};
    for (int i = 0; i < 8; ++i) raw.bytes[i] = static_cast<unsigned char>(b.mantissa >> (8 * i));
    raw.bytes[8] = static_cast<unsigned char>(b.signExponent);
    raw.bytes[9] = static_cast<unsigned char>(b.signExponent >> 8);
    v_ = std::bit_cast<long double>(raw);
  }

  // One instruction per operation, inside an asm block of its own, so that the
  // compiler can neither fold, fuse nor reorder it, followed by the status read.
  // (In the assembler's syntax "fsubrp"/"fdivrp" compute st(1) - st(0) and
  // st(1) / st(0).)
  template <Op op>
  static Extended Binary(const Extended& a, const Extended& b) {
    long double r;
    uint16_t sw;
    if constexpr (op == Op::Add) {
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfaddp\n\tfnstsw %1"
                       : "=t"(r), "=a"(sw) : "m"(a.v_), "m"(b.v_));
    } else if constexpr (op == Op::Sub) {
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfsubrp\n\tfnstsw %1"
                       : "=t"(r), "=a"(sw) : "m"(a.v_), "m"(b.v_));
    } else if constexpr (op == Op::Mul) {
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfmulp\n\tfnstsw %1"
                       : "=t"(r), "=a"(sw) : "m"(a.v_), "m"(b.v_));
    } else {
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfdivrp\n\tfnstsw %1"
                       : "=t"(r), "=a"(sw) : "m"(a.v_), "m"(b.v_));
    }
    fpu::Check(sw);
    return Extended(r);
  }

  friend Extended TimesLog2E(const Extended& t);
  friend Extended RoundToWhole(const Extended& y);
  friend Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i);

  long double v_ = 0;
#endif
};

#if !VELMORA_SOFT_EXTENDED
// On the x87 unit the exact steps are single instructions. (The logarithm
// and the power of two are correctly rounded in elementary.cpp instead: the
// unit's own FYL2X and F2XM1 can miss by a unit in the last place.)

// t × log2(e) (FLDL2E, FMUL).
inline Extended TimesLog2E(const Extended& t) {
  long double r;
  uint16_t sw;
  __asm__ volatile("fldl2e\n\tfldt %2\n\tfmulp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(t.v_));
  fpu::Check(sw);
  return Extended(r);
}

// y rounded to a whole number under the mode's rounding (FRNDINT).
inline Extended RoundToWhole(const Extended& y) {
  long double r;
  uint16_t sw;
  __asm__ volatile("fldt %2\n\tfrndint\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(y.v_));
  fpu::Check(sw);
  return Extended(r);
}

// h × 2^i for a whole i (FSCALE).
inline Extended ScaleByPowerOfTwo(const Extended& h, const Extended& i) {
  long double r;
  uint16_t sw;
  __asm__ volatile("fldt %2\n\tfldt %3\n\tfscale\n\tfstp %%st(1)\n\tfnstsw %1"
                   : "=t"(r), "=a"(sw) : "m"(i.v_), "m"(h.v_));
  fpu::Check(sw);
  return Extended(r);
}
#endif

}  // namespace velmora
