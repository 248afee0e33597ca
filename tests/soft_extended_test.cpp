// The software extended arithmetic against this machine's x87 unit, bit for
// bit and flag for flag, on edge operands and on random ones.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "extended.h"
#include "soft_extended.h"

namespace velmora::soft {

// Checks the software routines by running one operand pair through both them and inline x87
// assembly, then comparing result bits and exception flags. Operands draws reproducible values
// from a seeded generator; Hardware and Software each turn an Op and two operands into a Result,
// and the parameterised test reports where these differ. A second test does the same for
// conversions to and from double, with the assembly written in place. Both tests stop early once
// ten mismatches have been counted.
void PrintTo(const Bits& b, std::ostream* os) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04X:%016" PRIX64, b.signExponent, b.mantissa);
  *os << buf;
}

namespace {

// The six x87 exception flags in the low bits of the status word: invalid, denormal, divide by
// zero, overflow, underflow and precision.
constexpr uint16_t kAllFlags = 0x3F;

// Cases per operation and the seed: 300,000 and a fixed seed in the test
// suite; tools/long_runs.sh asks for millions with fresh seeds.
int CaseCount() {
  const char* n = std::getenv("VELMORA_DIFFERENTIAL_CASES");
  return n ? std::atoi(n) : 300000;
}
// The environment value is added to the base, so the tests keep different seeds within one run:
// with 5, Add draws from 1005 and Subtract from 1006.
uint64_t Seed(uint64_t base) {
  const char* s = std::getenv("VELMORA_DIFFERENTIAL_SEED");
  return base + (s ? std::strtoull(s, nullptr, 10) : 0);
}

long double ToHost(Bits b) { return Extended::FromBits(b).Host(); }
Bits FromHost(long double v) { return Extended::FromHost(v).Bits(); }

// The unit itself, every fault masked, flags cleared before the operation.
enum class Op { Add, Subtract, Multiply, Divide, RoundToWhole, Scale };

Result Hardware(Op op, Bits aBits, Bits bBits) {
  const long double a = ToHost(aBits), b = ToHost(bBits);
  long double r = 0;
  uint16_t sw = 0;
  // Masks all six exceptions, so faults only set flags, and selects the full 64-bit precision with
  // rounding to nearest.
  const uint16_t cw = 0x137F;
  __asm__ volatile("fldcw %0\n\tfnclex" : : "m"(cw));
  switch (op) {
    case Op::Add:
      // The status word is read in the same assembly block as the operation, before compiled code
      // can store the result or do other x87 work. The 80-bit loads raise no flags for the
      // operand's value, even for a signaling NaN.
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfaddp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a), "m"(b));
      break;
    case Op::Subtract:
      // In AT&T syntax this mnemonic computes st(1) - st(0). With a loaded first and b on top,
      // that is a - b.
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfsubrp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a), "m"(b));
      break;
    case Op::Multiply:
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfmulp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a), "m"(b));
      break;
    case Op::Divide:
      // The AT&T operand order applies here as well: the quotient is a / b.
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfdivrp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a), "m"(b));
      break;
    case Op::RoundToWhole: __asm__ volatile("fldt %2\n\tfrndint\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(a)); break;
    case Op::Scale:
      // fscale takes the value from st(0) and the scale from st(1), so b is loaded before a. It
      // leaves the scale on the stack; the fstp drops it, so that only the result remains for the
      // compiler to pop.
      __asm__ volatile("fldt %2\n\tfldt %3\n\tfscale\n\tfstp %%st(1)\n\tfnstsw %1"
                       : "=t"(r), "=a"(sw)
                       : "m"(b), "m"(a));
      break;
  }
  __asm__ volatile("fnclex");
  // The mask removes the condition codes, the stack-top field and the summary bits, which are not
  // exception flags.
  return {FromHost(r), static_cast<uint16_t>(sw & kAllFlags)};
}

Result Software(Op op, Bits a, Bits b) {
  switch (op) {
    case Op::Add: return Add(a, b);
    case Op::Subtract: return Subtract(a, b);
    case Op::Multiply: return Multiply(a, b);
    case Op::Divide: return Divide(a, b);
    case Op::RoundToWhole: return RoundToWhole(a);
    case Op::Scale: return Scale(a, b);
  }
  return {};
}

const char* Name(Op op) {
  // Indexed by the enumerator's value, so the order must follow Op. The names also become test
  // name suffixes, which googletest limits to letters, digits and underscores.
  static const char* names[] = {"add", "subtract", "multiply", "divide", "round", "scale"};
  return names[static_cast<int>(op)];
}

// Operands from every class, and random ones biased toward the edges.
class Operands {
 public:
  explicit Operands(uint64_t seed) : rng_(seed) {}

  Bits Next() {
    const uint64_t m = rng_();
    const uint16_t sign = (rng_() & 1) ? 0x8000 : 0;
    // The biased exponent must stay within 0 to 0x7FFF, leaving bit 15 to the sign.
    auto with = [&](int biased, uint64_t mantissa) { return Bits{static_cast<uint16_t>(sign | biased), mantissa}; };
    switch (rng_() % 16) {
      case 0: return with(0, 0);                                                             // zero
      case 1: return with(0, m >> (rng_() % 64) & ~(uint64_t{1} << 63));                     // subnormal
      case 2: return with(0, m | (uint64_t{1} << 63));                                       // pseudo-denormal
      case 3: return with(0x7FFF, uint64_t{1} << 63);                                        // infinity
      case 4: return with(0x7FFF, m | (uint64_t{3} << 62));                                  // quiet NaN
      // Setting bit 0 keeps the fraction nonzero once the quiet bit is cleared; a zero fraction
      // would make this an infinity.
      case 5: return with(0x7FFF, ((m | 1) & ~(uint64_t{1} << 62)) | (uint64_t{1} << 63));   // signaling
      case 6: return with(static_cast<int>(rng_() % 0x7FFF), m & ~(uint64_t{1} << 63));      // unnormal etc.
      case 7: return with(static_cast<int>(1 + rng_() % 80), m | (uint64_t{1} << 63));       // near underflow
      case 8: return with(static_cast<int>(0x7FFE - rng_() % 80), m | (uint64_t{1} << 63));  // near overflow
      case 9: {  // few significant bits: exact sums, ties
        const uint64_t few = (m >> (rng_() % 64)) | (uint64_t{1} << 63);
        // Clears up to 63 low bits but never the leading one, with exponents from 65 below to 64
        // above that of 1.0.
        return with(static_cast<int>(16383 + rng_() % 130 - 65), few & ~((uint64_t{1} << (rng_() % 64)) - 1));
      }
      case 10: return with(static_cast<int>(16383 + rng_() % 80 - 10), m | (uint64_t{1} << 63));  // whole-ish
      default: return with(static_cast<int>(1 + rng_() % 0x7FFE), m | (uint64_t{1} << 63));
    }
  }

  // A second operand close to the first in exponent, often.
  Bits Near(Bits a) {
    Bits b = Next();
    // The margins keep b's new exponent in the normal range: the smallest a that passes, 71, gives
    // at least 1. Offsets run from -70 to +69, wider than the 64-bit mantissa, so one operand can
    // lie wholly below the other's last bit.
    if (rng_() % 2 && (a.signExponent & 0x7FFF) > 70 && (a.signExponent & 0x7FFF) < 0x7FFE - 70) {
      const int biased = (a.signExponent & 0x7FFF) + static_cast<int>(rng_() % 140) - 70;
      b.signExponent = static_cast<uint16_t>((b.signExponent & 0x8000) | biased);
      // Next may have returned a zero or an unnormal, whose leading bit is clear.
      b.mantissa |= uint64_t{1} << 63;
      // Only the low eight bits can differ from a's mantissa, so at equal exponents a subtraction
      // cancels at least the top 56.
      if (rng_() % 4 == 0) b.mantissa = a.mantissa ^ (rng_() & 0xFF);  // cancellation
    }
    return b;
  }

 private:
  std::mt19937_64 rng_;
};

class SoftExtendedAgainstUnit : public testing::TestWithParam<Op> {};

TEST_P(SoftExtendedAgainstUnit, SameBitsAndFlags) {
  const Op op = GetParam();
  Operands operands(Seed(1000 + static_cast<int>(op)));
  int mismatches = 0;
  for (int i = 0; i < CaseCount() && mismatches < 10; ++i) {
    const Bits a = operands.Next();
    Bits b = operands.Near(a);
    if (op == Op::Scale && i % 2) {  // mostly small whole scales, as the power function uses
      // Gives whole scales from -20000 to 19999, enough to push many values past either end of the
      // exponent range.
      b = FromHost(static_cast<long double>(static_cast<int>(a.mantissa % 40000) - 20000));
    }
    const Result hw = Hardware(op, a, b);
    const Result sw = Software(op, a, b);
    if (hw.value != sw.value || hw.flags != sw.flags) {
      ++mismatches;
      ADD_FAILURE() << Name(op) << " " << testing::PrintToString(a) << ", " << testing::PrintToString(b) << ": unit "
                    << testing::PrintToString(hw.value) << " flags " << hw.flags << ", software "
                    << testing::PrintToString(sw.value) << " flags " << sw.flags;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, SoftExtendedAgainstUnit,
                         testing::Values(Op::Add, Op::Subtract, Op::Multiply, Op::Divide, Op::RoundToWhole, Op::Scale),
                         [](const testing::TestParamInfo<Op>& info) { return Name(info.param); });

TEST(SoftExtendedAgainstUnit, DoubleConversions) {
  Operands operands(Seed(7));
  // A generator of its own keeps the double patterns from shifting the sequence of extended
  // operands.
  std::mt19937_64 rng(Seed(8));
  int mismatches = 0;
  for (int i = 0; i < CaseCount() && mismatches < 10; ++i) {
    const Bits a = operands.Next();
    const long double host = ToHost(a);
    double d;
    uint16_t sw;
    const uint16_t cw = 0x137F;
    __asm__ volatile("fldcw %0\n\tfnclex" : : "m"(cw));
    // The store to memory does the rounding to double, so the flags are read after it.
    __asm__ volatile("fldt %2\n\tfstpl %0\n\tfnstsw %1" : "=m"(d), "=a"(sw) : "m"(host));
    __asm__ volatile("fnclex");
    uint64_t hw;
    std::memcpy(&hw, &d, 8);
    const DoubleResult sw2 = ToDouble(a);
    if (hw != sw2.value || (sw & kAllFlags) != sw2.flags) {
      ++mismatches;
      ADD_FAILURE() << "to double " << testing::PrintToString(a) << std::hex << ": unit " << hw << " flags "
                    << (sw & kAllFlags) << ", software " << sw2.value << " flags " << sw2.flags;
    }
    // And any 64-bit pattern back to extended.
    const uint64_t pattern = (i % 3 == 0) ? rng()
                                          : (rng() & 0x800FFFFFFFFFFFFFu) | (uint64_t(rng() % 3 == 0 ? 0
                                                                                      : rng() % 2    ? 0x7FF
                                                                                                     : rng() % 0x7FF)
                                                                             << 52);
    double in;
    std::memcpy(&in, &pattern, 8);
    long double loaded;
    // Widening a double is exact, but the load can still raise flags: invalid for a signaling NaN,
    // which it also quiets, and denormal for a subnormal.
    __asm__ volatile("fnclex\n\tfldl %2\n\tfnstsw %1" : "=t"(loaded), "=a"(sw) : "m"(in));
    __asm__ volatile("fnclex");
    const Result back = FromDouble(pattern);
    if (FromHost(loaded) != back.value || (sw & kAllFlags) != back.flags) {
      ++mismatches;
      ADD_FAILURE() << "from double " << std::hex << pattern << ": unit " << testing::PrintToString(FromHost(loaded))
                    << " flags " << (sw & kAllFlags) << ", software " << testing::PrintToString(back.value) << " flags "
                    << back.flags;
    }
  }
}

}  // namespace
}  // namespace velmora::soft
