// Number texts: the parse rule, the display rule, the power-of-ten scaling and
// the decimal separator, against the example tables and independent sources.
#include <cinttypes>
#include <random>
#include <string>

#include "arithmetic.h"
#include "number_text.h"
#include "mpfr_reference.h"

namespace velmora {
namespace {

// Reads decimal texts into extended numbers and writes them back, and holds both directions to
// results computed another way. The expected numbers come from MPFR through Nearest, from a plain
// loop of extended operations, or from integer arithmetic on the digits. Numbers are compared by
// their bits, texts character by character. The random tests draw from generators with fixed
// seeds, so a failing case comes back on the next run.
constexpr Extended E(int64_t i) { return Extended::FromInt(i); }

struct ParseCase {
  const char* text;
  Extended expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ParseCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseAccepts : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepts, GivesTheNumber) {
  EXPECT_SAME_BITS(NumberFromText(GetParam().text, kDot), GetParam().expected) << '"' << GetParam().text << '"';
}

// A lone point counts as zero and keeps its sign, and an exponent mark without digits counts as
// exponent 0. Too small a value is accepted as zero, while too large a one is refused below. In
// "-37.25e1" the digits 3725 carry scale 1 - 2 = -1, which gives -372.5.
INSTANTIATE_TEST_SUITE_P(Examples, ParseAccepts,
                         testing::Values(ParseCase{"37", E(37)}, ParseCase{" 12 ", E(12)}, ParseCase{"+5", E(5)},
                                         ParseCase{"5.", E(5)}, ParseCase{".5", Nearest("0.5")}, ParseCase{".", E(0)},
                                         ParseCase{"-.", -E(0)}, ParseCase{"-0", -E(0)}, ParseCase{"1e5", E(100000)},
                                         ParseCase{"1E-5", Nearest("1e-5")}, ParseCase{"1e", E(1)},
                                         ParseCase{"1e+", E(1)}, ParseCase{"1e0500", Nearest("1e500")},
                                         ParseCase{"1e-4999", E(0)},
                                         ParseCase{"1234567890123454999", E(1234567890123454999)},
                                         ParseCase{"-37.25e1", Nearest("-372.5")}, ParseCase{"   -2", E(-2)},
                                         ParseCase{"000000000000000000000000000001", E(1)}, ParseCase{"1e-0", E(1)},
                                         ParseCase{"1e00000000002", E(100)}));

// The parameter is a std::string because one example holds a zero byte, at which a C string would
// end.
class ParseRejects : public testing::TestWithParam<std::string> {};

TEST_P(ParseRejects, QuotingTheWholeText) {
  const std::string& text = GetParam();
  try {
    NumberFromText(text, kDot);
    FAIL() << "accepted \"" << text << '"';
  } catch (const EConvertError& failure) {
    EXPECT_EQ(failure.Message(), "'" + text + "' is not a valid floating point value");
  }
  // The parse mode is left behind and no fault stays pending.
  EXPECT_EQ(fpu::Mode(), fpu::kArithmeticMode);
  // Only these three flags must be clear; the test says nothing of the others, such as the one for
  // an inexact result.
  EXPECT_EQ(fpu::FaultFlags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow), 0);
}

// Spaces may surround a number but not split it, and a tab is no space. Overflow, as in "1e5000"
// or 5000 nines, gives the same error and message as a malformed text.
INSTANTIATE_TEST_SUITE_P(Examples, ParseRejects,
                         testing::Values("", " ", "-", "+", "--5", "1.2.3", "1 2", "e5", "1e 5", "12abc", "1,5", "\t1",
                                         "1\t", "1e5000", "1e4999", std::string(5000, '9'), "1e+-5", "+-1", "1-2.3.4",
                                         "１", "1\xff", std::string("1\0", 2), "0x10", "inf", "nan", "1e500 0", " -"));

// With 2^20 characters a reader that rescans or copies the text at each step would need about
// 10^12 operations, so quadratic work shows as a run that hardly ends.
TEST(NumberFromText, LongTextsInLinearTime) {
  const std::string digits(1 << 20, '7');
  EXPECT_THROW(NumberFromText(digits, kDot), EConvertError);  // overflows
  std::string tiny = "0." + std::string(1 << 20, '0') + "1";
  EXPECT_SAME_BITS(NumberFromText(tiny, kDot), E(0));  // scale reaches 10^-5120
  std::string spaced = std::string(1 << 20, ' ') + "42" + std::string(1 << 20, ' ');
  EXPECT_SAME_BITS(NumberFromText(spaced, kDot), E(42));
  // The digits alone would overflow already; whichever reason stops the reading, the message must
  // still hold all 2^20 + 1 characters.
  std::string bad = std::string(1 << 20, '1') + "x";
  try {
    NumberFromText(bad, kDot);
    FAIL();
  } catch (const EConvertError& failure) {
    EXPECT_EQ(failure.Message(), "'" + bad + "' is not a valid floating point value");
  }
}

// Texts of at most 19 digits with a scale within ±27 must give the nearest
// extended number: MPFR is the independent reference.
TEST(NumberFromText, AgreesWithMpfrOnShortTexts) {
  // The standard fixes the output of this generator but not that of the library's distributions,
  // so taking remainders gives the same cases on every platform.
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 200000; ++i) {
    const int digitCount = 1 + static_cast<int>(rng() % 19);
    std::string digits;
    for (int d = 0; d < digitCount; ++d) digits += static_cast<char>('0' + rng() % 10);
    const int fraction = static_cast<int>(rng() % (digitCount + 1));
    // Within ±27 the scaling can round just once: 19 digits stay below 2^64, and 10^27 = 5^27 ×
    // 2^27 with 5^27 below 2^63, so both operands are exact in a 64-bit mantissa. Beyond that the
    // power itself may be rounded, and the nearest number is no longer assured.
    const int scale = static_cast<int>(rng() % 55) - 27;
    // Moving the point left by `fraction` places is made up for in the exponent. Digits 12345 with
    // fraction 2 and scale -3 become "123.45e-1", which is 12345 × 10^-3.
    const int exponent = scale + fraction;
    std::string text = digits.substr(0, digitCount - fraction) + "." + digits.substr(digitCount - fraction) + "e" +
                       std::to_string(exponent);
    if (rng() & 1) text.insert(text.begin(), '-');
    ASSERT_PRED2(SameBits, NumberFromText(text, kDot), Nearest(text.c_str())) << text;
  }
}

// Long digit strings: every digit step rounds, as a plain loop of extended
// operations under the parse mode does it.
TEST(NumberFromText, LongDigitStringsRoundAtEveryStep) {
  auto stepByStep = [](const std::string& digits, int64_t scale) {
    // The scope has to cover the scaling as well as the digit loop, since both depend on the mode
    // in force; it ends when the lambda returns.
    fpu::ModeScope parse(fpu::kParseMode);
    Extended v;
    for (char c : digits) v = v * E(10) + E(c - '0');
    return ScaleByPowerOfTen(v, scale);
  };
  std::mt19937_64 rng(5);
  // These lie around the limit of a 64-bit mantissa: 2^64 - 1 is the last of an unbroken run of
  // exact whole numbers, and 2^64 + 1 is the first that must be rounded.
  std::vector<std::string> texts = {"18446744073709551615",  "18446744073709551616", "18446744073709551617",
                                    "184467440737095516150", "36893488147419103231", "99999999999999999999999"};
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    // 18 to 57 digits: the shortest are still held exactly, the longer ones round at many steps.
    const int count = 18 + static_cast<int>(rng() % 40);
    for (int d = 0; d < count; ++d) digits += static_cast<char>('0' + rng() % 10);
    texts.push_back(digits);
  }
  for (const std::string& digits : texts) {
    ASSERT_PRED2(SameBits, NumberFromText(digits, kDot), stepByStep(digits, 0)) << digits;
    const std::string fraction = "0." + digits + "e3";
    // Each digit after the point lowers the scale by one and the leading zero adds nothing, so 20
    // digits with "e3" are scaled by 3 - 20 = -17.
    ASSERT_PRED2(SameBits, NumberFromText(fraction, kDot), stepByStep(digits, 3 - static_cast<int64_t>(digits.size())))
        << fraction;
  }
}

TEST(ScaleByPowerOfTen, EveryTableEntryIsTheNearestExtendedNumber) {
  // An exponent is split as a + 32·b + 512·c, one table for each part: 1000 = 8 + 32·15 + 512·1.
  // The loops for b and c start at 1 because index 0 stands for 10^0, which the first loop covers.
  std::vector<int> exponents;
  for (int a = 0; a < 32; ++a) exponents.push_back(a);
  for (int b = 1; b < 16; ++b) exponents.push_back(32 * b);
  for (int c = 1; c < 10; ++c) exponents.push_back(512 * c);
  for (int k : exponents) {
    // With the other two indices zero the scaling is the entry itself.
    const std::string text = "1e" + std::to_string(k);
    EXPECT_PRED2(SameBits, ScaleByPowerOfTen(E(1), k), Nearest(text.c_str())) << text;
  }
}

// 5120 is 512·10, one step past the last index of the third table, and yields infinity or zero
// without an exception. A product that overflows inside the tables' range does throw: 10^4932
// still fits, 10 × 10^4932 does not. A negative power divides by the entry, as multiplying by a
// rounded 0.1 could give other bits. For 33 the factor 10^1 comes before 10^32, an order that can
// matter because each product rounds.
TEST(ScaleByPowerOfTen, Limits) {
  EXPECT_SAME_BITS(ScaleByPowerOfTen(E(7), 0), E(7));
  EXPECT_TRUE(ScaleByPowerOfTen(E(1), 5120).IsInfinite());
  EXPECT_SAME_BITS(ScaleByPowerOfTen(E(1), -5120), E(0));
  EXPECT_SAME_BITS(ScaleByPowerOfTen(E(3), -1), E(3) / E(10));
  EXPECT_SAME_BITS(ScaleByPowerOfTen(E(3), 33), E(3) * E(10) * Nearest("1e32"));
  EXPECT_THROW(ScaleByPowerOfTen(E(10), 4932), EOverflow);  // arithmetic mode reports
}

struct DisplayCase {
  Extended number;
  const char* text;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, GeneralFormatWithFifteenDigits) { EXPECT_EQ(NumberToText(GetParam().number, kDot), GetParam().text); }

// The format stores its integer bit explicitly. With the highest exponent, that bit alone means
// infinity, and a further fraction bit makes it a NaN.
const Extended kInf = Extended::FromBits({0x7FFF, 0x8000000000000000u});
const Extended kNaN = Extended::FromBits({0x7FFF, 0xC000000000000000u});

// The form is chosen after rounding to 15 digits: 999999999999999.5 carries to "1E15", and
// 9.999999999999995e-5 carries to "0.0001" and so escapes the exponent form. Zero and NaN show no
// sign.
INSTANTIATE_TEST_SUITE_P(
    Examples, Display,
    testing::Values(
        DisplayCase{E(0), "0"}, DisplayCase{-E(0), "0"}, DisplayCase{E(37), "37"}, DisplayCase{Nearest("-2.5"), "-2.5"},
        DisplayCase{E(1200), "1200"}, DisplayCase{Nearest("1234.5"), "1234.5"},
        DisplayCase{RaisePower(E(10), Nearest("0.7")), "5.01187233627272"}, DisplayCase{Nearest("0.001"), "0.001"},
        DisplayCase{Nearest("0.0001"), "0.0001"}, DisplayCase{Nearest("0.00009"), "9E-5"},
        DisplayCase{Nearest("0.00012345"), "0.00012345"}, DisplayCase{Nearest("1.5e-5"), "1.5E-5"},
        DisplayCase{Nearest("999999999999999.4"), "999999999999999"}, DisplayCase{Nearest("999999999999999.5"), "1E15"},
        DisplayCase{Nearest("1e15"), "1E15"}, DisplayCase{E(123456789012345678), "1.23456789012346E17"},
        DisplayCase{E(1234567890123454999), "1.23456789012346E18"}, DisplayCase{WholePower(E(10), 997), "1E997"},
        DisplayCase{Extended::FromBits({0x3FFE, 0xFFFFFFFFFFFFFFFFu}), "1"}, DisplayCase{kInf, "INF"},
        DisplayCase{-kInf, "-INF"}, DisplayCase{kNaN, "NAN"}, DisplayCase{-kNaN, "NAN"},
        DisplayCase{Extended::FromBits({0x0000, 0x0000400000000000u}), "0"},  // 2^-16400
        DisplayCase{Extended::FromBits({0x0001, 0x8000000000000000u}), "3.36210314311209E-4932"},
        DisplayCase{Extended::FromBits({0x7FFE, 0xFFFFFFFFFFFFFFFFu}), "1.18973149535723E4932"},
        DisplayCase{Nearest("-1.18973149535723e4932"), "-1.18973149535723E4932"},
        DisplayCase{Nearest("123456789012345"), "123456789012345"}, DisplayCase{Nearest("0.1"), "0.1"},
        DisplayCase{Nearest("-0.5"), "-0.5"}, DisplayCase{Nearest("9.999999999999995e-5"), "0.0001"},
        DisplayCase{Nearest("1e-3000"), "1E-3000"}, DisplayCase{E(10), "10"},
        DisplayCase{Nearest("99999999999999950"), "1E17"}));

TEST(NumberToText, DecimalFormOfSpecialValues) {
  EXPECT_EQ(ToDecimalForm(kInf).DecimalExponent, DecimalForm::kInfinity);
  EXPECT_TRUE(ToDecimalForm(-kInf).IsNegative);
  EXPECT_EQ(ToDecimalForm(-kNaN).DecimalExponent, DecimalForm::kNaN);
  EXPECT_FALSE(ToDecimalForm(-kNaN).IsNegative);
  EXPECT_FALSE(ToDecimalForm(-E(0)).IsNegative);
  EXPECT_TRUE(ToDecimalForm(-E(0)).DigitText.empty());
  // The digits are read as a fraction after the point: 0.12 × 10^4 is 1200, hence exponent 4 and
  // not 3.
  const DecimalForm f = ToDecimalForm(E(-1200));
  EXPECT_EQ(f.DecimalExponent, 4);
  EXPECT_TRUE(f.IsNegative);
  EXPECT_EQ(f.DigitText, "12");
}

// Whole numbers below 10^18 scale exactly, so their text follows from integer
// arithmetic alone: 15 digits, half up on the 16th, trailing zeros dropped.
std::string ExpectedTextOfWholeNumber(uint64_t v) {
  std::string digits = std::to_string(v);
  int exponent = static_cast<int>(digits.size());
  if (digits.size() > 15) {
    uint64_t head = std::stoull(digits.substr(0, 15));
    if (digits[15] >= '5') ++head;
    digits = std::to_string(head);
    // All nines carry into a 16th digit. 999999999999999500 has the head 999999999999999, which
    // becomes 10^15; dropping one zero raises the exponent from 18 to 19, and the text is "1E18".
    if (digits.size() > 15) {
      digits.pop_back();
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The exponent counts the digits before the point, so padding up to it restores the dropped
  // zeros: "12" with exponent 4 gives "1200".
  if (exponent <= 15) return digits + std::string(exponent - digits.size(), '0');
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(exponent - 1);
}

TEST(NumberToText, WholeNumbersAgreeWithIntegerArithmetic) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    // Drawing the length first gives short numbers their share; a uniform draw below 10^18 would
    // have 16 or more digits 99.9% of the time.
    const int digits = 1 + static_cast<int>(rng() % 18);
    uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    const uint64_t v = rng() % limit;
    // Zero is left out because the second check would expect "-0", while negative zero is written
    // "0".
    if (v == 0) continue;
    ASSERT_EQ(NumberToText(E(static_cast<int64_t>(v)), kDot), ExpectedTextOfWholeNumber(v)) << v;
    ASSERT_EQ(NumberToText(-E(static_cast<int64_t>(v)), kDot), std::string("-").append(ExpectedTextOfWholeNumber(v)))
        << v;
  }
}

// Any number: MPFR's correctly rounded 18 digits, cut to 15 half up on the
// 16th digit, must agree, except where the scaling's own roundings may move
// the 18-digit value across the half-way point of the 15th digit.
TEST(NumberToText, AgreesWithCorrectlyRoundedDigitsAwayFromHalfway) {
  std::mt19937_64 rng(11);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    // Exponents 1 to 0x7FFE with the integer bit set give positive normal numbers only, without
    // zero, subnormals, infinity or NaN.
    const uint16_t se = static_cast<uint16_t>(1 + rng() % 0x7FFE);
    const Extended x = Extended::FromBits({se, rng() | 0x8000000000000000u});
    const std::string text = Scientific(x, 17);  // d.ddddddddddddddddde±X
    std::string digits = text.substr(0, 1) + text.substr(2, 17);
    // The first digit, the point, 17 digits and the "e" fill positions 0 to 19, so the signed
    // exponent starts at 20. One is added because DecimalForm puts the point before the first
    // digit.
    const int exponent = std::atoi(text.c_str() + 20) + 1;
    const std::string tail = digits.substr(15);
    if (tail == "499" || tail == "500") continue;
    ++compared;
    uint64_t head = std::stoull(digits.substr(0, 15));
    int E = exponent;
    if (digits[15] >= '5') ++head;
    std::string d = std::to_string(head);
    if (d.size() > 15) {
      d.pop_back();
      ++E;
    }
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    const DecimalForm form = ToDecimalForm(x);
    ASSERT_EQ(form.DigitText, d) << text;
    ASSERT_EQ(form.DecimalExponent, E) << text;
  }
  // About 2 in 1000 tails are skipped, so some 199600 comparisons are expected; the bound keeps
  // the test from passing with hardly any made.
  EXPECT_GT(compared, 190000);
}

TEST(NumberToText, EveryTextReadsBack) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 50000; ++i) {
    // Any sign and exponent may come up, including the highest one, whose infinities and NaNs are
    // checked for length only.
    const uint16_t se = static_cast<uint16_t>(rng() % 0x10000);
    const Extended x = Extended::FromBits({se, rng() | 0x8000000000000000u});
    const std::string text = NumberToText(x, kDot);
    ASSERT_GE(text.size(), 1u);
    // The longest text has a minus, 15 digits, the separator, "E", a minus and four exponent
    // digits: 1 + 15 + 1 + 1 + 1 + 4 = 23.
    ASSERT_LE(text.size(), 23u);
    if (!x.IsNaN() && !x.IsInfinite()) {
      // Only readability is asked for, not the same number, as 15 digits cannot carry a 64-bit
      // mantissa.
      ASSERT_NO_THROW(NumberFromText(text, kDot)) << text;
    }
  }
}

// The length is counted in characters, so two bytes that form one character pass and two commas do
// not. Malformed UTF-8 falls back to the dot without an error.
TEST(DecimalSeparator, OneCharacterOrTheDot) {
  EXPECT_EQ(DecimalSeparator::FromSetting(",").Text(), ",");
  EXPECT_EQ(DecimalSeparator::FromSetting("\xd9\xab").Text(), "\xd9\xab");  // U+066B
  EXPECT_EQ(DecimalSeparator::FromSetting("").Text(), ".");
  EXPECT_EQ(DecimalSeparator::FromSetting(",,").Text(), ".");
  EXPECT_EQ(DecimalSeparator::FromSetting("\xff").Text(), ".");
  EXPECT_EQ(DecimalSeparator::FromSetting("\xd9").Text(), ".");          // cut short
  EXPECT_EQ(DecimalSeparator::FromSetting("\xed\xa0\x80").Text(), ".");  // a surrogate
  EXPECT_EQ(DecimalSeparator::FromSetting("\xc0\xae").Text(), ".");      // overlong "."
}

// The separator passed is the one read and written; "." is then an
// ordinary character.
struct SeparatorCase {
  const char* name;
  const char* setting;
  const char* text;      // read with the separator
  const char* value;     // its value, in C notation
  const char* rejected;  // not a number under the separator
  const char* written;   // the text of 0.25
};

class DecimalSeparatorInUse : public testing::TestWithParam<SeparatorCase> {};

TEST_P(DecimalSeparatorInUse, ReadsAndWrites) {
  const SeparatorCase& c = GetParam();
  const DecimalSeparator separator = DecimalSeparator::FromSetting(c.setting);
  EXPECT_SAME_BITS(NumberFromText(c.text, separator), Nearest(c.value));
  EXPECT_THROW(NumberFromText(c.rejected, separator), EConvertError);
  EXPECT_EQ(NumberToText(Nearest("0.25"), separator), c.written);
}

// The Arabic literals are split before the digits because a hexadecimal escape takes in every hex
// digit that follows, so "\xab5" would be a single escape. The rejected "1\xd9" holds only the
// first byte of the separator.
INSTANTIATE_TEST_SUITE_P(Separators, DecimalSeparatorInUse,
                         testing::Values(SeparatorCase{"Dot", ".", "1.5", "1.5", "1,5", "0.25"},
                                         SeparatorCase{"Comma", ",", "1,5", "1.5", "1.5", "0,25"},
                                         SeparatorCase{"ArabicDecimalSeparator", "\xd9\xab",
                                                       "1\xd9\xab"
                                                       "5",
                                                       "1.5", "1\xd9",
                                                       "0\xd9\xab"
                                                       "25"}),
                         [](const testing::TestParamInfo<SeparatorCase>& info) {
                           // gtest builds the test names from these, so they must be unique and
                           // free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

// Covers the separator after a whole part, within the exponent form, and before leading zeros.
TEST(DecimalSeparator, WrittenInEveryForm) {
  const DecimalSeparator comma = DecimalSeparator::FromSetting(",");
  EXPECT_EQ(NumberToText(Nearest("-2.5"), comma), "-2,5");
  EXPECT_EQ(NumberToText(Nearest("1.5e-5"), comma), "1,5E-5");
  EXPECT_EQ(NumberToText(Nearest("0.001"), comma), "0,001");
}

}  // namespace
}  // namespace velmora
