#include "number_text.h"

#include <limits>

namespace velmora {

namespace {

#include "pow10_tables.inc"

// Length of the well-formed UTF-8 character at the start of `s`, or 0.
size_t Utf8CharLength(std::string_view s) {
  if (s.empty()) return 0;
  auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = at(0);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < len || at(1) < lo || at(1) > hi) return 0;
  for (size_t i = 2; i < len; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return len;
}

constexpr Extended kDigits[10] = {
    Extended::FromInt(0), Extended::FromInt(1), Extended::FromInt(2), Extended::FromInt(3), Extended::FromInt(4),
    Extended::FromInt(5), Extended::FromInt(6), Extended::FromInt(7), Extended::FromInt(8), Extended::FromInt(9)};
constexpr Extended kTen = Extended::FromInt(10);
// The three tables reach 10^5119 (31 + 15 × 32 + 9 × 512); beyond it every
// extended number overflows (the largest is about 1.19 × 10^4932) or, scaled
// down, becomes 0.
constexpr int64_t kScaleLimit = 5120;
// Exponent digits are read while the exponent is below this; a digit after it
// stays unread and makes the text invalid. So an exponent has at most four
// significant digits (0 to 4999), and "1e5000" is not a number.
constexpr int64_t kExponentReadLimit = 500;
// log10(2) × 65536, rounded: e × 19728 / 65536 estimates e × log10(2) for the
// binary exponents of the format (|e| ≤ 16445) within one decimal exponent,
// which the loop below corrects.
constexpr int kLog10Of2Times65536 = 19728;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// value := value × 10 + digit, each step rounded. While the value fits in 64
// bits every step is exact, so it is kept as an integer until then; once it
// has overflowed to infinity no further step can change it (or raise a new
// flag), so the remaining digits are only read.
class DigitAccumulator {
 public:
  void Add(int digit) {
    if (exact_) {
      if (integer_ <= (UINT64_MAX - digit) / 10) {
        integer_ = integer_ * 10 + digit;
        return;
      }
      exact_ = false;
      value_ = Extended::FromUInt64(integer_);
    }
    if (!value_.IsInfinite()) value_ = value_ * kTen + kDigits[digit];
  }
  Extended Value() const { return exact_ ? Extended::FromUInt64(integer_) : value_; }

 private:
  bool exact_ = true;
  uint64_t integer_ = 0;
  Extended value_;
};

// Steps of the parse rule up to the scaling; false when the text is not a number.
bool ParseText(std::string_view text, std::string_view separator, Extended& result) {
  const size_t n = text.size();
  size_t p = 0;
  while (p < n && text[p] == ' ') ++p;
  bool negative = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  const size_t mantissaStart = p;
  DigitAccumulator value;
  int64_t fractionDigits = 0;
  while (p < n && IsDigit(text[p])) value.Add(text[p++] - '0');
  if (text.substr(p).starts_with(separator)) {
    p += separator.size();
    while (p < n && IsDigit(text[p])) {
      value.Add(text[p++] - '0');
      ++fractionDigits;
    }
  }
  if (p == mantissaStart) return false;
  int64_t exponent = 0;
  if (p < n && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    bool exponentNegative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) {
      exponentNegative = text[p] == '-';
      ++p;
    }
    while (p < n && IsDigit(text[p])) {
      exponent = exponent * 10 + (text[p] - '0');
      ++p;
      if (exponent >= kExponentReadLimit) break;
    }
    if (exponentNegative) exponent = -exponent;
  }
  while (p < n && text[p] == ' ') ++p;
  if (p != n) return false;
  const Extended scaled = ScaleByPowerOfTen(value.Value(), exponent - fractionDigits);
  result = negative ? -scaled : scaled;
  return true;
}

}  // namespace

DecimalSeparator DecimalSeparator::FromSetting(std::string_view setting) {
  DecimalSeparator s;
  size_t len = Utf8CharLength(setting);
  if (len == 0 || len != setting.size()) return s;
  for (size_t i = 0; i < len; ++i) s.bytes_[i] = setting[i];
  s.size_ = static_cast<uint8_t>(len);
  return s;
}

Extended ScaleByPowerOfTen(const Extended& x, int64_t n) {
  if (n == 0) return x;
  if (n >= kScaleLimit) return Extended::FromBits({kExtendedExponentMask, kExtendedIntegerBit});
  if (n <= -kScaleLimit) return Extended();
  const int64_t m = n < 0 ? -n : n;
  const int64_t a = m % 32, b = (m / 32) % 16, c = m / 512;
  Extended r = x;
  if (n > 0) {
    r = r * Extended::FromBits(kPow10Units[a]);
    if (b != 0) r = r * Extended::FromBits(kPow10Middle[b - 1]);
    if (c != 0) r = r * Extended::FromBits(kPow10High[c - 1]);
  } else {
    r = r / Extended::FromBits(kPow10Units[a]);
    if (b != 0) r = r / Extended::FromBits(kPow10Middle[b - 1]);
    if (c != 0) r = r / Extended::FromBits(kPow10High[c - 1]);
  }
  return r;
}

Extended NumberFromText(std::string_view text, const DecimalSeparator& separator) {
  Extended value;
  bool accepted;
  {
    fpu::ModeScope parseMode(fpu::kParseMode);
    accepted = ParseText(text, separator.Text(), value) && !(fpu::FaultFlags() & (fpu::kOverflow | fpu::kInvalid));
  }
  if (!accepted) {
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    throw EConvertError(std::move(message));
  }
  return value;
}

DecimalForm ToDecimalForm(const Extended& x) {
  DecimalForm form;
  const ExtendedBits bits = x.Bits();
  const int biased = bits.BiasedExponent();
  if (bits.IsNaN() || (biased != 0 && !bits.HasIntegerBit())) {  // NaNs and the unsupported encodings
    form.DecimalExponent = DecimalForm::kNaN;
    return form;
  }
  if (x.IsInfinite()) {
    form.DecimalExponent = DecimalForm::kInfinity;
    form.IsNegative = x.IsNegative();
    return form;
  }
  if (biased == 0) return form;  // zeros and subnormals
  form.IsNegative = x.IsNegative();

  const int e = biased - kExtendedExponentBias;
  int E = ((e * kLog10Of2Times65536) >> 16) + 1;  // floor(e × 19728 / 65536) + 1
  const Extended magnitude = x.Abs();
  const Extended low = Extended::FromInt(100000000000000000);    // 10^17
  const Extended high = Extended::FromInt(1000000000000000000);  // 10^18
  Extended D;
  for (bool retried = false;;) {
    D = RoundToWhole(ScaleByPowerOfTen(magnitude, 18 - E));
    if (D >= high) {
      D = RoundToWhole(D / kTen);
      ++E;
    } else if (D < low && !retried) {
      --E;
      retried = true;
      continue;
    }
    break;
  }
  // Half up on the 16th of the 18 digits; digits 17 and 18 are not looked at.
  uint64_t digits18 = static_cast<uint64_t>(D.ToInt64());
  uint64_t q = digits18 / 1000;
  if ((digits18 / 100) % 10 >= 5) ++q;
  if (q == 1000000000000000u) {  // the carry passed the first digit
    q = 100000000000000u;
    ++E;
  }
  char buf[15];
  for (int i = 14; i >= 0; --i, q /= 10) buf[i] = static_cast<char>('0' + q % 10);
  int count = 15;
  while (count > 0 && buf[count - 1] == '0') --count;
  form.DigitText.assign(buf, count);
  form.DecimalExponent = static_cast<int16_t>(E);
  return form;
}

std::string NumberToText(const Extended& x, const DecimalSeparator& decimalSeparator) {
  const DecimalForm form = ToDecimalForm(x);
  if (form.DecimalExponent == DecimalForm::kNaN) return "NAN";
  if (form.DecimalExponent == DecimalForm::kInfinity) return form.IsNegative ? "-INF" : "INF";
  const std::string& digits = form.DigitText;
  if (digits.empty()) return "0";
  const std::string_view separator = decimalSeparator.Text();
  const int E = form.DecimalExponent;
  std::string out;
  out.reserve(24);
  if (form.IsNegative) out += '-';
  if (E >= -3 && E <= 15) {
    if (E >= 1) {
      const size_t whole = static_cast<size_t>(E);
      if (digits.size() <= whole) {
        out.append(digits).append(whole - digits.size(), '0');
      } else {
        out.append(digits, 0, whole).append(separator).append(digits, whole);
      }
    } else {
      out.append("0").append(separator).append(static_cast<size_t>(-E), '0').append(digits);
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) out.append(separator).append(digits, 1);
    out += 'E';
    if (E - 1 < 0) out += '-';
    out += std::to_string(E - 1 < 0 ? 1 - E : E - 1);
  }
  return out;
}

}  // namespace velmora
