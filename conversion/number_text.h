// Number texts: reading a field's text as a number and writing a number as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extended.h"

namespace velmora {

// The decimal separator of reading and writing: one character, taken from the
// user's settings when that setting is exactly one character long and "."
// otherwise. Whoever runs a command passes it; nothing holds one for the process.
class DecimalSeparator {
 public:
  // `setting` is UTF-8; anything but exactly one well-formed character gives ".".
  static DecimalSeparator FromSetting(std::string_view setting);
  static DecimalSeparator Dot() { return FromSetting("."); }
  std::string_view Text() const { return {bytes_, size_}; }

 private:
  char bytes_[4] = {'.', 0, 0, 0};
  uint8_t size_ = 1;
};

// The decimal separator of the user's regional settings: on POSIX systems the
// numeric locale (LC_ALL, then LC_NUMERIC, then LANG) through the C library,
// read afresh at each call; on Windows the user's LOCALE_SDECIMAL. "." when the
// locale cannot be loaded or its separator is not exactly one character. The
// window and velmora-convert both read it here, so they agree.
DecimalSeparator RegionalDecimalSeparator();

// x × 10^n with the three power-of-ten tables, each step rounded.
Extended ScaleByPowerOfTen(const Extended& x, int64_t n);

// The text of a field as a number, or EConvertError quoting the whole text.
Extended NumberFromText(std::string_view text, const DecimalSeparator& separator);

// The decimal form of a number: 0.d1d2d3… × 10^DecimalExponent.
struct DecimalForm {
  static constexpr int16_t kInfinity = 32767;
  static constexpr int16_t kNaN = -32768;
  int16_t DecimalExponent = 0;
  bool IsNegative = false;
  std::string DigitText;  // at most 15 digits, no leading or trailing "0"; empty for zero
};
DecimalForm ToDecimalForm(const Extended& x);

// General format with 15 significant digits: 1 to 23 characters.
std::string NumberToText(const Extended& x, const DecimalSeparator& separator);

}  // namespace velmora
