// The extended arithmetic: rounding of each operation, the two modes, faults
// and the recovery after them, and the power and logarithm functions.
#include <cmath>
#include <functional>

#include "arithmetic.h"
#include "number_text.h"
#include "mpfr_reference.h"

namespace velmora {
namespace {

// Exact for every int64_t, since the significand has 64 bits; the expected values built with it
// carry no rounding of their own.
constexpr Extended E(int64_t i) { return Extended::FromInt(i); }
// Takes the sign and biased exponent in se and the significand, with its explicit leading bit, in
// m. Bits(0x3FFF, 0x8000000000000000) is 1, and each step of se doubles the value.
Extended Bits(uint16_t se, uint64_t m) { return Extended::FromBits({se, m}); }
// The largest finite value: the highest exponent below that of infinity with all significand bits
// set, so doubling it must overflow.
const Extended kMax = Bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
const Extended kMinNormal = Bits(0x0001, 0x8000000000000000u);
const Extended kInf = Bits(0x7FFF, 0x8000000000000000u);
// 0x403F − 0x3FFF = 64. From here upwards neighbouring values are 2 apart, so adding an odd number
// lands exactly halfway between two of them, which the tie tests rely on.
const Extended kTwoTo64 = Bits(0x403F, 0x8000000000000000u);

// Each operation rounds once to the 64-bit significand, ties to even. The
// operands are compile-time constants, so a compiler that folded or fused
// them at another precision would fail here.
TEST(ExtendedOperations, RoundOnceToSixtyFourBitsTiesToEven) {
  // The bits of 1/3 repeat as 1010…, so the part cut off is more than half a unit and the last
  // digit rounds up from A to B.
  EXPECT_SAME_BITS(E(1) / E(3), Bits(0x3FFD, 0xAAAAAAAAAAAAAAABu));
  EXPECT_SAME_BITS(E(2) / E(3), Bits(0x3FFE, 0xAAAAAAAAAAAAAAABu));
  EXPECT_SAME_BITS(E(1) / E(10), Bits(0x3FFB, 0xCCCCCCCCCCCCCCCDu));
  EXPECT_SAME_BITS(kTwoTo64 + E(1), kTwoTo64);         // tie, down to even
  // 2^64 + 3 lies between 2^64 + 2, whose significand is odd, and 2^64 + 4, whose significand is
  // even, so it goes up.
  EXPECT_SAME_BITS(kTwoTo64 + E(3), kTwoTo64 + E(4));  // tie, up to even
  EXPECT_SAME_BITS(E(5) - E(3), E(2));
  EXPECT_SAME_BITS(E(3) - E(5), E(-2));
  EXPECT_SAME_BITS(E(6) / E(3), E(2));
  EXPECT_SAME_BITS(E(0) - E(0), E(0));  // +0, not -0
  // The comparison is by bits, so it tells −0 from +0, which an ordinary equality would not.
  EXPECT_SAME_BITS(Extended::FromInt(0) * -E(1), -E(0));
}

TEST(ExtendedOperations, MultiplyAndAddAreNotFused) {
  // x = 1 + 2^-40: x·x − 1 is 2^-39 when the product is rounded first, and
  // 2^-39 + 2^-80 when fused.
  const Extended x = Bits(0x3FFF, 0x8000000000800000u);
  EXPECT_SAME_BITS(x * x - E(1), Bits(0x3FFF - 39, 0x8000000000000000u));
}

TEST(ExtendedOperations, DoubleConversions) {
  // Widening a double is exact: the result keeps the rounding 0.1 already had at 53 bits and so
  // differs from E(1) / E(10).
  EXPECT_SAME_BITS(Extended::FromDouble(0.1), Nearest("0x1.999999999999ap-4"));
  EXPECT_EQ((E(1) / E(10)).ToDouble(), 0.1);
  EXPECT_EQ((E(1) / E(3)).ToDouble(), 1.0 / 3.0);
  EXPECT_EQ(Nearest("37.3").ToDouble(), 37.3);
  // A finite extended value can lie far beyond the range of double; the conversion must raise the
  // fault and not hand back an infinity.
  EXPECT_THROW(kMax.ToDouble(), EOverflow);
}

// The operation is held as a function so that the fault occurs inside the test's try block and not
// while the table of cases is being built.
struct FaultCase {
  const char* name;
  std::function<Extended()> operation;
  const char* failureClass;
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ArithmeticFault : public testing::TestWithParam<FaultCase> {};

// A reported fault raises its failure at the operation, which gives no
// result, and leaves the unit ready: the next computation is normal.
TEST_P(ArithmeticFault, RaisesItsFailureAndRecovers) {
  const FaultCase& c = GetParam();
  // The x87 unit has eight stack registers, so one left behind per round would fill the stack and
  // disturb the ninth.
  for (int round = 0; round < 20; ++round) {  // a leaked register would show by the 9th
    try {
      c.operation();
      // FAIL returns from the test at once. An exception of a type other than EMathError is not
      // caught here and fails the test through the framework.
      FAIL() << "no failure";
    } catch (const EMathError& failure) {
      EXPECT_STREQ(failure.ClassName(), c.failureClass);
      EXPECT_EQ(failure.Message(), c.message);
    }
    EXPECT_EQ(fpu::Mode(), fpu::kArithmeticMode);
    // Fault flags are sticky: one left set while its fault is unmasked could raise a failure at a
    // later, innocent operation.
    EXPECT_EQ(fpu::FaultFlags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow), 0);
  }
  EXPECT_EQ(NumberToText(WholePower(E(10), 997), kDot), "1E997");
  EXPECT_SAME_BITS(E(1) / E(3), Bits(0x3FFD, 0xAAAAAAAAAAAAAAABu));
}

const char kInvalidText[] = "Invalid floating point operation";
const char kZeroDivideText[] = "Floating point division by zero";
const char kOverflowText[] = "Floating point overflow";

// Division, sums and products fault directly; the logarithm and power cases check that the
// functions report the same classes and texts. ScalingOverflows uses a fractional exponent to
// overflow outside the whole-number path, as the largest extended value is about 1.19E4932. The
// case names become test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, ArithmeticFault,
    testing::Values(
        FaultCase{"DivideByZero", [] { return E(1) / E(0); }, "EZeroDivide", kZeroDivideText},
        FaultCase{"ZeroByZero", [] { return E(0) / E(0); }, "EInvalidOp", kInvalidText},
        FaultCase{"InfinityMinusInfinity", [] { return kInf - kInf; }, "EInvalidOp", kInvalidText},
        FaultCase{"ProductOverflows", [] { return kMax * E(2); }, "EOverflow", kOverflowText},
        FaultCase{"SumOverflows", [] { return kMax + kMax; }, "EOverflow", kOverflowText},
        FaultCase{"LogarithmOfZero", [] { return DecimalLogarithm(E(0)); }, "EZeroDivide", kZeroDivideText},
        FaultCase{"LogarithmOfNegativeZero", [] { return DecimalLogarithm(-E(0)); }, "EZeroDivide", kZeroDivideText},
        FaultCase{"LogarithmOfNegative", [] { return DecimalLogarithm(E(-1)); }, "EInvalidOp", kInvalidText},
        FaultCase{"NegativeBaseFractionalExponent", [] { return RaisePower(E(-8), E(1) / E(3)); }, "EInvalidOp",
                  kInvalidText},
        FaultCase{"ZeroBaseNegativeWholeExponent", [] { return RaisePower(E(0), E(-2)); }, "EZeroDivide",
                  kZeroDivideText},
        FaultCase{"ZeroBaseNegativeFractionalExponent", [] { return RaisePower(E(0), -(E(1) / E(2))); }, "EZeroDivide",
                  kZeroDivideText},
        FaultCase{"WholePowerOverflows", [] { return WholePower(E(10), 5000); }, "EOverflow", kOverflowText},
        FaultCase{"ScalingOverflows", [] { return RaisePower(E(10), Nearest("4933.5")); }, "EOverflow", kOverflowText}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(ArithmeticFault, ClassHierarchy) {
  // Without this flag the test would pass when nothing is thrown, since the checks in the handler
  // would simply not run.
  bool thrown = false;
  try {
    static_cast<void>(E(1) / E(0));
  } catch (const EExternal& failure) {
    thrown = true;
    EXPECT_NE(dynamic_cast<const EMathError*>(&failure), nullptr);
    EXPECT_NE(dynamic_cast<const Exception*>(&failure), nullptr);
  }
  EXPECT_TRUE(thrown) << "1 / 0 raised no EExternal";
  // Underflow is masked in the arithmetic mode, so no computation here raises this class; it is
  // constructed directly to check its name.
  EXPECT_STREQ(EUnderflow("Floating point underflow").ClassName(), "EUnderflow");
  EXPECT_STREQ(EAbort().ClassName(), "EAbort");
  EXPECT_TRUE(EAbort().Message().empty());
  EXPECT_STREQ(EConvertError("x").ClassName(), "EConvertError");
}

TEST(ArithmeticMode, UnderflowDenormalAndInexactAreMasked) {
  // Below the smallest normal number the exponent field stays 0 and the significand shifts right
  // instead, so precision is lost bit by bit and no failure is raised.
  EXPECT_SAME_BITS(kMinNormal / E(2), Bits(0x0000, 0x4000000000000000u));  // subnormal
  EXPECT_SAME_BITS(kMinNormal * kMinNormal, E(0));
  const Extended subnormal = Bits(0x0000, 0x0000000000000001u);
  EXPECT_SAME_BITS(subnormal * E(2), Bits(0x0000, 0x0000000000000002u));
  // Half of the smallest subnormal is halfway between 0 and 1 unit; 0 is the even one.
  EXPECT_SAME_BITS(subnormal / E(2), E(0));  // tie to even
}

TEST(ParseMode, MasksEveryFaultAndRestoresTheArithmeticMode) {
  {
    // The inner block matters: the scope's destructor must have run before the checks below it
    // look at the restored mode.
    fpu::ModeScope parse(fpu::kParseMode);
    EXPECT_EQ(fpu::Mode(), fpu::kParseMode);
    EXPECT_SAME_BITS(E(1) / E(0), kInf);
    EXPECT_SAME_BITS(kMax * E(2), kInf);
    EXPECT_TRUE((E(0) / E(0)).IsNaN());
    // The three operations above each leave their own flag, and the flags add up because nothing
    // clears them inside the scope.
    EXPECT_EQ(fpu::FaultFlags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow),
              fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow);
  }
  EXPECT_EQ(fpu::Mode(), fpu::kArithmeticMode);
  // Leaving the scope must also clear the flags, or the faults masked during parsing would surface
  // once the arithmetic mode unmasks them.
  EXPECT_EQ(fpu::FaultFlags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow), 0);
  EXPECT_THROW(E(1) / E(0), EZeroDivide);
}

TEST(RaisePower, SpecialExponentsAndBases) {
  EXPECT_SAME_BITS(RaisePower(E(10), E(0)), E(1));
  EXPECT_SAME_BITS(RaisePower(E(7), E(0)), E(1));
  // A zero exponent is decided before a zero base, so 0 to the power 0 is 1 and not a fault; the
  // sign of the zero exponent makes no difference.
  EXPECT_SAME_BITS(RaisePower(E(0), E(0)), E(1));
  EXPECT_SAME_BITS(RaisePower(E(0), -E(0)), E(1));
  EXPECT_SAME_BITS(RaisePower(E(0), E(5)), E(0));
  EXPECT_SAME_BITS(RaisePower(E(0), E(1) / E(2)), E(0));
  EXPECT_SAME_BITS(RaisePower(E(10), E(-3)), Nearest("0.001"));
  // 10^27 is the largest power of ten held exactly: 5^27 is about 7.5E18 and fits in 64 bits,
  // while 5^28 does not. One reciprocal of it therefore gives the correctly rounded 1e-27 below.
  EXPECT_SAME_BITS(RaisePower(E(10), E(27)), Nearest("1e27"));
  EXPECT_SAME_BITS(RaisePower(E(10), E(-27)), Nearest("1e-27"));
  EXPECT_SAME_BITS(RaisePower(E(-2), E(3)), E(-8));  // a whole exponent takes any base
  EXPECT_SAME_BITS(RaisePower(E(2), E(-1)), E(1) / E(2));
}

TEST(RaisePower, FractionalExponentFollowsTheInstructionSteps) {
  // 10^0.7 with 0.7 the nearest extended number.
  EXPECT_EQ(NumberToText(RaisePower(E(10), Nearest("0.7")), kDot), "5.01187233627272");
  // Independent check against MPFR: the rounding of t = y·ln 10 is magnified
  // by the exponential, so the relative error may reach about (|t| + 3) units
  // of 2^-64.
  for (const char* y : {"0.7", "-0.25", "3.999", "-996.9", "1000.3", "-1003.9"}) {
    const Extended exponent = Nearest(y);
    Big expected, got, error, bound;
    SetFromBits(expected.v, exponent.Bits());
    mpfr_exp10(expected.v, expected.v, MPFR_RNDN);
    SetFromBits(got.v, RaisePower(E(10), exponent).Bits());
    // The relative error is taken as |got / expected − 1|, computed step by step in the same
    // variable.
    mpfr_div(error.v, got.v, expected.v, MPFR_RNDN);
    mpfr_sub_ui(error.v, error.v, 1, MPFR_RNDN);
    mpfr_abs(error.v, error.v, MPFR_RNDN);
    SetFromBits(bound.v, exponent.Abs().Bits());
    // 2.303 is ln 10 rounded up, so the bound is never too tight. For −1003.9 it allows about 2312
    // + 3 units of 2^-64, for 0.7 fewer than 5.
    mpfr_mul_d(bound.v, bound.v, 2.303, MPFR_RNDN);
    mpfr_add_ui(bound.v, bound.v, 3, MPFR_RNDN);
    mpfr_mul_2si(bound.v, bound.v, -64, MPFR_RNDN);
    EXPECT_LE(mpfr_cmp(error.v, bound.v), 0) << y;
  }
}

TEST(WholePower, RepeatedSquaringAndOneReciprocal) {
  EXPECT_SAME_BITS(WholePower(E(10), 0), E(1));
  EXPECT_SAME_BITS(WholePower(E(3), 5), E(243));
  EXPECT_SAME_BITS(WholePower(E(10), -1), E(1) / E(10));
  // 2^16000 is still in range, so taking the reciprocal at the end is exact; the expected exponent
  // field is 16383 − 16000 = 383.
  EXPECT_SAME_BITS(WholePower(E(2), -16000), Bits(0x3FFF - 16000, 0x8000000000000000u));
  // The exponent is 2^31 − 1: squaring needs about 31 steps, where one multiplication per unit
  // would need two billion. The next case adds a sign that must survive an odd exponent.
  EXPECT_SAME_BITS(WholePower(E(1), 2147483647), E(1));
  EXPECT_SAME_BITS(WholePower(E(-1), -2147483647), E(-1));
  EXPECT_EQ(NumberToText(WholePower(E(10), 997), kDot), "1E997");
}

TEST(DecimalLogarithm, OneRoundedStep) {
  EXPECT_SAME_BITS(DecimalLogarithm(E(1)), E(0));
  EXPECT_SAME_BITS(DecimalLogarithm(E(2)), Nearest("0.301029995663981195214"));
  // The nearest extended number to 0.001, times 1000, is 1 − 2^-64.
  const Extended p = Nearest("0.001") * E(1000);
  EXPECT_SAME_BITS(p, Bits(0x3FFE, 0xFFFFFFFFFFFFFFFFu));
  // log10(1 − 2^-64) is about −2^-64 / ln 10 = −2.354E-20, and ten times that is the text
  // expected. The tiny result must not be tidied to 0; the conversion of 0.001 watts shows the
  // same number.
  EXPECT_EQ(NumberToText(DecimalLogarithm(p) * E(10), kDot), "-2.35431510388986E-19");
  EXPECT_SAME_BITS(DecimalLogarithm(kInf), kInf);
}

}  // namespace
}  // namespace velmora
