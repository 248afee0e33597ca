// The elementary steps, on either backend: correctly rounded against an
// independent reference (MPFR at 320 bits, rounded once), on random
// arguments over every exponent and on arguments aimed at rounding
// boundaries, through each evaluation (the step as the conversion calls it,
// the fast integer evaluation, the exact one); the constants are the unit's
// own; the conversions the bare x87 instructions get wrong come out right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <gmp.h>
#include <mpfr.h>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "arithmetic.h"
#include "conversion_command.h"
#include "elementary.h"
#include "field_set.h"
#include "number_text.h"
#include "mpfr_reference.h"

namespace velmora {
namespace {

// Cases per test: a few thousand in the suite; tools/long_runs.sh
// asks for more, with a fresh seed.
int Cases(int suite) {
  const char* n = std::getenv("VELMORA_ELEMENTARY_CASES");
  return n ? std::atoi(n) : suite;
}
uint64_t Seed(uint64_t base) {
  const char* s = std::getenv("VELMORA_ELEMENTARY_SEED");
  return base + (s ? std::strtoull(s, nullptr, 10) : 0);
}

constexpr ExtendedBits kLn2{0x3FFE, 0xB17217F7D1CF79ACu};
constexpr ExtendedBits kLg2{0x3FFD, 0x9A209A84FBCFF799u};

ExtendedBits ReferenceConstantTimesLog2(ExtendedBits c, ExtendedBits x) {
  Big cx, xx, r;
  SetFromBits(cx.v, c);
  SetFromBits(xx.v, x);
  mpfr_log2(r.v, xx.v, MPFR_RNDN);
  mpfr_mul(r.v, r.v, cx.v, MPFR_RNDN);
  return NearestBits(r.v);
}

ExtendedBits ReferenceTwoToPowerMinusOne(ExtendedBits f) {
  Big fx, r;
  SetFromBits(fx.v, f);
  mpfr_exp2m1(r.v, fx.v, MPFR_RNDN);
  return NearestBits(r.v);
}

// An extended x whose c·log2(x) lies close to the midpoint between two
// neighbouring extended numbers (a few thousandths of a unit in the last place
// away, from the rounding of x itself).
ExtendedBits AimedAtMidpoint(ExtendedBits c, std::mt19937_64& rng) {
  Big low(64), high(64), midpoint, x, cx;
  mpfr_set_d(low.v, std::uniform_real_distribution<>(-700, 700)(rng), MPFR_RNDN);
  mpfr_set(high.v, low.v, MPFR_RNDN);
  mpfr_nextabove(high.v);
  mpfr_add(midpoint.v, low.v, high.v, MPFR_RNDN);  // exact at 320 bits
  mpfr_div_2ui(midpoint.v, midpoint.v, 1, MPFR_RNDN);
  SetFromBits(cx.v, c);
  mpfr_div(x.v, midpoint.v, cx.v, MPFR_RNDN);
  mpfr_exp2(x.v, x.v, MPFR_RNDN);
  return NearestBits(x.v);
}

TEST(ElementarySteps, LogarithmsAreCorrectlyRounded) {
  std::mt19937_64 rng(Seed(42));
  for (int i = 0; i < Cases(4000); ++i) {
    for (ExtendedBits c : {kLn2, kLg2}) {
      ExtendedBits x = i % 2 ? AimedAtMidpoint(c, rng)
                             : ExtendedBits{static_cast<uint16_t>(1 + rng() % 0x7FFE), rng() | (uint64_t{1} << 63)};
      if (i % 16 == 2) x = {0, (rng() >> (rng() % 63)) | 1};  // subnormal
      const Extended got = c == kLn2 ? LnTimesLog2(Extended::FromBits(x)) : Lg2TimesLog2(Extended::FromBits(x));
      ASSERT_EQ(got.Bits(), ReferenceConstantTimesLog2(c, x)) << std::hex << x.signExponent << ":" << x.mantissa;
    }
  }
}

// An f whose 2^f − 1 lies close to the midpoint between two neighbouring
// extended numbers.
ExtendedBits PowerAimedAtMidpoint(std::mt19937_64& rng) {
  Big low(64), high(64), midpoint;
  mpfr_set_d(low.v, std::uniform_real_distribution<>(-0.29, 0.41)(rng), MPFR_RNDN);
  mpfr_set(high.v, low.v, MPFR_RNDN);
  mpfr_nextabove(high.v);
  mpfr_add(midpoint.v, low.v, high.v, MPFR_RNDN);
  mpfr_div_2ui(midpoint.v, midpoint.v, 1, MPFR_RNDN);
  mpfr_add_ui(midpoint.v, midpoint.v, 1, MPFR_RNDN);
  mpfr_log2(midpoint.v, midpoint.v, MPFR_RNDN);
  return NearestBits(midpoint.v);
}

TEST(ElementarySteps, TwoToThePowerMinusOneIsCorrectlyRounded) {
  std::mt19937_64 rng(Seed(43));
  for (int i = 0; i < Cases(8000); ++i) {
    // |f| ≤ 0.5, as the power function uses it, from tiny to large, and f
    // aimed at rounding boundaries.
    const uint16_t biased = static_cast<uint16_t>(16382 - rng() % 70);
    const ExtendedBits f =
        i % 2 ? PowerAimedAtMidpoint(rng)
              : ExtendedBits{static_cast<uint16_t>(biased | ((rng() & 1) ? 0x8000 : 0)), rng() | (uint64_t{1} << 63)};
    if (f.mantissa == 0) continue;
    ASSERT_EQ(TwoToPowerMinusOne(Extended::FromBits(f)).Bits(), ReferenceTwoToPowerMinusOne(f))
        << std::hex << f.signExponent << ":" << f.mantissa;
  }
}

TEST(ElementarySteps, ExactCasesAndFaults) {
  const Extended one = Extended::FromInt(1), two = Extended::FromInt(2);
  // The constants are the unit's own: c × log2(2) = c.
  EXPECT_EQ(LnTimesLog2(two).Bits(), kLn2);
  EXPECT_EQ(Lg2TimesLog2(two).Bits(), kLg2);
  EXPECT_EQ(TimesLog2E(one).Bits(), (ExtendedBits{0x3FFF, 0xB8AA3B295C17F0BCu}));
  EXPECT_TRUE(LnTimesLog2(one).IsZero());
  EXPECT_EQ(TwoToPowerMinusOne(one).Bits(), one.Bits());
  EXPECT_EQ(TwoToPowerMinusOne(-one).Bits(), (ExtendedBits{0xBFFE, uint64_t{1} << 63}));
  EXPECT_TRUE(TwoToPowerMinusOne(Extended()).IsZero());
  EXPECT_THROW(DecimalLogarithm(Extended()), EZeroDivide);
  EXPECT_THROW(DecimalLogarithm(-one), EInvalidOp);
  EXPECT_THROW(RaisePower(Extended::FromInt(-8), one / Extended::FromInt(3)), EInvalidOp);
}

// Rows the x87 unit of some machines rounds one unit off in the last place.
struct HardRow {
  const char* name;
  const char* dbm;
  const char* watts;
  const char* wattOut;
  const char* dbmOut;
};

class HardConversions : public testing::TestWithParam<HardRow> {};

TEST_P(HardConversions, ComeOutCorrectlyRounded) {
  const HardRow& row = GetParam();
  FieldSet fields;
  fields.Preset(FieldId::DbmInput, row.dbm);
  fields.Preset(FieldId::WattInput, row.watts);
  RunConversion(fields, kDot);
  EXPECT_EQ(fields.FieldText(FieldId::WattResult), row.wattOut);
  EXPECT_EQ(fields.FieldText(FieldId::DbmResult), row.dbmOut);
}

INSTANTIATE_TEST_SUITE_P(
    ElementarySteps, HardConversions,
    testing::Values(HardRow{"PowerNear10To240", "2437.5161733120549", "", "5.64439412569681E240", ""},
                    HardRow{"PowerNear10To615", "6183.6476583207022", "", "2.3161454670803E615", ""},
                    HardRow{"LogarithmOf400kW", "", "4.005168935269673828465278861324588238102e+05", "",
                            "86.0262083904899"}),
    [](const testing::TestParamInfo<HardRow>& info) { return std::string(info.param.name); });

// Arguments of each kind the conversion can reach, and the ends of the range.
using Generator = ExtendedBits (*)(std::mt19937_64&);

ExtendedBits AnyPositive(std::mt19937_64& rng) {  // every biased exponent alike
  return {static_cast<uint16_t>(1 + rng() % 0x7FFE), rng() | kExtendedIntegerBit};
}
ExtendedBits Subnormal(std::mt19937_64& rng) { return {0, (rng() >> (rng() % 64)) | 1}; }
ExtendedBits NearOne(std::mt19937_64& rng) {  // log2 small: 1 ± up to 2^-20
  const uint64_t offset = rng() >> (44 + rng() % 20);
  return rng() & 1 ? ExtendedBits{0x3FFF, kExtendedIntegerBit | (offset | 1)} : ExtendedBits{0x3FFE, ~(offset << 1)};
}
ExtendedBits NearTheEnds(std::mt19937_64& rng) {
  const uint64_t offset = rng() % 1024;
  return rng() & 1 ? ExtendedBits{0x7FFE, ~offset} : ExtendedBits{0x0001, kExtendedIntegerBit | offset};
}
ExtendedBits LnMidpoint(std::mt19937_64& rng) { return AimedAtMidpoint(kLn2, rng); }
ExtendedBits LgMidpoint(std::mt19937_64& rng) { return AimedAtMidpoint(kLg2, rng); }
ExtendedBits FractionBelowOne(std::mt19937_64& rng) {  // 2^-16382 ≤ |f| < 1, every exponent alike
  return {static_cast<uint16_t>((1 + rng() % 0x3FFD) | (rng() & 1 ? 0x8000 : 0)), rng() | kExtendedIntegerBit};
}
ExtendedBits FractionAsInThePower(std::mt19937_64& rng) {  // 2^-70 < |f| ≤ 1/2
  return {static_cast<uint16_t>((16382 - rng() % 70) | (rng() & 1 ? 0x8000 : 0)), rng() | kExtendedIntegerBit};
}
ExtendedBits SubnormalFraction(std::mt19937_64& rng) {
  ExtendedBits f = Subnormal(rng);
  if (rng() & 1) f.signExponent |= kExtendedSignBit;
  return f;
}
ExtendedBits PowerMidpoint(std::mt19937_64& rng) { return PowerAimedAtMidpoint(rng); }
ExtendedBits BeyondOne(std::mt19937_64& rng) {  // 1 < |f| < 16384, not whole
  ExtendedBits f{static_cast<uint16_t>((16383 + rng() % 14) | (rng() & 1 ? 0x8000 : 0)),
                 rng() | kExtendedIntegerBit | 1};
  return f;
}

enum class Step { LnTimesLog2, Lg2TimesLog2, PowerOfTwoMinusOne };
enum class Evaluation { AsCalled, Fast, Exact };

ExtendedBits Reference(Step step, ExtendedBits x) {
  switch (step) {
    case Step::LnTimesLog2: return ReferenceConstantTimesLog2(kLn2, x);
    case Step::Lg2TimesLog2: return ReferenceConstantTimesLog2(kLg2, x);
    case Step::PowerOfTwoMinusOne: return ReferenceTwoToPowerMinusOne(x);
  }
  return {};
}

std::optional<soft::Result> Evaluate(Step step, Evaluation evaluation, ExtendedBits x) {
  using namespace elementary;
  const ExtendedBits c = step == Step::Lg2TimesLog2 ? kLg2 : kLn2;
  const bool log = step != Step::PowerOfTwoMinusOne;
  switch (evaluation) {
    case Evaluation::AsCalled: return log ? ConstantTimesLog2(c, x) : PowerOfTwoMinusOne(x);
    case Evaluation::Fast: return log ? FastConstantTimesLog2(c, x) : FastPowerOfTwoMinusOne(x);
    case Evaluation::Exact: return log ? ExactConstantTimesLog2(c, x) : ExactPowerOfTwoMinusOne(x);
  }
  return std::nullopt;
}

struct SweepRow {
  const char* name;
  Step step;
  Evaluation evaluation;
  Generator generator;
  int cases;  // the suite's; VELMORA_ELEMENTARY_CASES sets another
};

class Sweep : public testing::TestWithParam<SweepRow> {};

// Every result given is the reference's, with the flags of an inexact
// result (underflow where it is below the normal range, denormal for a
// subnormal argument); the fast evaluation leaves few undecided.
TEST_P(Sweep, AgreesWithTheReference) {
  const SweepRow& row = GetParam();
  std::mt19937_64 rng(Seed(std::hash<std::string>()(row.name)));
  const int cases = Cases(row.cases);
  int undecided = 0;
  for (int i = 0; i < cases; ++i) {
    const ExtendedBits x = row.generator(rng);
    if ((x.mantissa & (x.mantissa - 1)) == 0) continue;  // the exact cases are tested apart
    const std::optional<soft::Result> got = Evaluate(row.step, row.evaluation, x);
    if (!got) {
      ++undecided;
      continue;
    }
    const ExtendedBits expected = Reference(row.step, x);
    ASSERT_EQ(got->value, expected) << std::hex << x.signExponent << ":" << x.mantissa;
    uint16_t flags = soft::kInexact;
    if (expected.BiasedExponent() == 0) flags |= soft::kUnderflow;
    if (row.evaluation == Evaluation::AsCalled && x.IsSubnormal()) flags |= soft::kDenormal;
    ASSERT_EQ(got->flags, flags) << std::hex << x.signExponent << ":" << x.mantissa;
  }
  // The fast evaluation's bounds are a few units of 2^-128: a share left
  // undecided beyond one in a thousand would mean a bound far too wide.
  EXPECT_LE(undecided, cases / 1000 + 1);
}

using enum Step;
using enum Evaluation;
constexpr int kSweep = 1000000 / 4;  // four kinds of argument per step: 10^6 a step
INSTANTIATE_TEST_SUITE_P(
    ElementarySteps, Sweep,
    testing::Values(SweepRow{"LnAnyPositive", LnTimesLog2, AsCalled, AnyPositive, kSweep},
                    SweepRow{"LnSubnormal", LnTimesLog2, AsCalled, Subnormal, kSweep},
                    SweepRow{"LnNearOne", LnTimesLog2, AsCalled, NearOne, kSweep},
                    SweepRow{"LnMidpoints", LnTimesLog2, AsCalled, LnMidpoint, kSweep},
                    SweepRow{"LgAnyPositive", Lg2TimesLog2, AsCalled, AnyPositive, kSweep},
                    SweepRow{"LgSubnormal", Lg2TimesLog2, AsCalled, Subnormal, kSweep},
                    SweepRow{"LgNearOneAndTheEnds", Lg2TimesLog2, AsCalled, NearOne, kSweep / 2},
                    SweepRow{"LgTheEnds", Lg2TimesLog2, AsCalled, NearTheEnds, kSweep / 2},
                    SweepRow{"LgMidpoints", Lg2TimesLog2, AsCalled, LgMidpoint, kSweep},
                    SweepRow{"PowerBelowOne", PowerOfTwoMinusOne, AsCalled, FractionBelowOne, kSweep},
                    SweepRow{"PowerAsInThePower", PowerOfTwoMinusOne, AsCalled, FractionAsInThePower, kSweep},
                    SweepRow{"PowerSubnormal", PowerOfTwoMinusOne, AsCalled, SubnormalFraction, kSweep / 2},
                    SweepRow{"PowerBeyondOne", PowerOfTwoMinusOne, AsCalled, BeyondOne, kSweep / 2},
                    SweepRow{"PowerMidpoints", PowerOfTwoMinusOne, AsCalled, PowerMidpoint, kSweep},
                    SweepRow{"FastLnAnyPositive", LnTimesLog2, Fast, AnyPositive, 100000},
                    SweepRow{"FastLgMidpoints", Lg2TimesLog2, Fast, LgMidpoint, 100000},
                    SweepRow{"FastLnNearOne", LnTimesLog2, Fast, NearOne, 100000},
                    SweepRow{"FastLgNearOne", Lg2TimesLog2, Fast, NearOne, 100000},
                    SweepRow{"FastLgTheEnds", Lg2TimesLog2, Fast, NearTheEnds, 20000},
                    SweepRow{"FastPowerBelowOne", PowerOfTwoMinusOne, Fast, FractionBelowOne, 100000},
                    SweepRow{"FastPowerMidpoints", PowerOfTwoMinusOne, Fast, PowerMidpoint, 100000},
                    SweepRow{"FastPowerSubnormal", PowerOfTwoMinusOne, Fast, SubnormalFraction, 20000},
                    SweepRow{"ExactLnAnyPositive", LnTimesLog2, Exact, AnyPositive, 20000},
                    SweepRow{"ExactLgNearOne", Lg2TimesLog2, Exact, NearOne, 20000},
                    SweepRow{"ExactLgMidpoints", Lg2TimesLog2, Exact, LgMidpoint, 20000},
                    SweepRow{"ExactLgSubnormal", Lg2TimesLog2, Exact, Subnormal, 5000},
                    SweepRow{"ExactPowerBelowOne", PowerOfTwoMinusOne, Exact, FractionBelowOne, 20000},
                    SweepRow{"ExactPowerMidpoints", PowerOfTwoMinusOne, Exact, PowerMidpoint, 20000},
                    SweepRow{"ExactPowerSubnormal", PowerOfTwoMinusOne, Exact, SubnormalFraction, 5000},
                    SweepRow{"ExactPowerBeyondOne", PowerOfTwoMinusOne, Exact, BeyondOne, 20000}),
    [](const testing::TestParamInfo<SweepRow>& info) { return std::string(info.param.name); });

struct HardRounding {
  char step;
  ExtendedBits x;
};
constexpr HardRounding kHardRoundings[] = {
#include "hard_roundings.inc"
};

class HardRoundings : public testing::TestWithParam<Evaluation> {};

// The hardest roundings met on random conversions, through each evaluation.
TEST_P(HardRoundings, AgreeWithTheReference) {
  for (const HardRounding& hard : kHardRoundings) {
    const Step step = hard.step == 'L' ? Lg2TimesLog2 : PowerOfTwoMinusOne;
    const std::optional<soft::Result> got = Evaluate(step, GetParam(), hard.x);
    if (!got) continue;  // the fast evaluation may leave it to the exact one
    EXPECT_EQ(got->value, Reference(step, hard.x))
        << hard.step << " " << std::hex << hard.x.signExponent << ":" << hard.x.mantissa;
  }
}

INSTANTIATE_TEST_SUITE_P(ElementarySteps, HardRoundings, testing::Values(AsCalled, Fast, Exact),
                         [](const testing::TestParamInfo<Evaluation>& info) {
                           return std::string(info.param == AsCalled ? "AsCalled"
                                              : info.param == Fast   ? "Fast"
                                                                     : "Exact");
                         });

// The exact cases, treated apart from the evaluations: log2 of every power of
// two is whole, and 2^f − 1 of a whole f is 2^f − 1 rounded once (to −1 far
// below, to +∞ beyond the range).
TEST(ElementarySteps, PowersOfTwoAndWholePowersAreRoundedOnce) {
  for (int k = -16445; k <= 16383; k += 7) {
    const ExtendedBits x = k < -16382 ? ExtendedBits{0, uint64_t{1} << (k + 16445)}
                                      : ExtendedBits{static_cast<uint16_t>(k + 16383), kExtendedIntegerBit};
    for (ExtendedBits c : {kLn2, kLg2}) {
      const soft::Result got = elementary::ConstantTimesLog2(c, x);
      ASSERT_EQ(got.value, ReferenceConstantTimesLog2(c, x)) << k;
      ASSERT_EQ(got.flags & soft::kDenormal, x.IsSubnormal() ? soft::kDenormal : 0) << k;
    }
  }
  for (int n = -140; n <= 16400; n += n < 200 ? 1 : 13) {
    if (n == 0) continue;
    const ExtendedBits f = Extended::FromInt(n).Bits();
    ASSERT_EQ(elementary::PowerOfTwoMinusOne(f).value, ReferenceTwoToPowerMinusOne(f)) << n;
  }
  EXPECT_EQ(elementary::PowerOfTwoMinusOne(ExtendedBits::Infinity(true)).value, Extended::FromInt(-1).Bits());
  EXPECT_EQ(elementary::PowerOfTwoMinusOne(ExtendedBits::Infinity(false)).value, ExtendedBits::Infinity(false));
  EXPECT_EQ(elementary::PowerOfTwoMinusOne(Extended::FromInt(16384).Bits()).flags, soft::kOverflow | soft::kInexact);
}

}  // namespace
}  // namespace velmora
