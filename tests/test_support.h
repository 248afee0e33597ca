// Helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "extended.h"
#include "number_text.h"

namespace velmora {

// Lets gtest print an extended number as its bits and its value.
inline void PrintTo(const Extended& x, std::ostream* os) {
  ExtendedBits b = x.Bits();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04X:%016llX (%.21Lg)", b.signExponent,
                static_cast<unsigned long long>(b.mantissa), x.Host());
  *os << buf;
}

// Bitwise identity: tells -0 from +0.
inline bool SameBits(const Extended& a, const Extended& b) {
  ExtendedBits x = a.Bits(), y = b.Bits();
  return x.signExponent == y.signExponent && x.mantissa == y.mantissa;
}

// The extended number nearest to a decimal text, from the C library: an
// independent, correctly rounded source.
inline Extended Nearest(const char* text) { return Extended::FromHost(std::strtold(text, nullptr)); }

// Sets the decimal separator for one test and restores "." afterwards.
class SeparatorScope {
 public:
  explicit SeparatorScope(std::string_view separator) {
    SetDecimalSeparator(DecimalSeparator::FromSetting(separator));
  }
  ~SeparatorScope() { SetDecimalSeparator(DecimalSeparator::Dot()); }
};

}  // namespace velmora

#define EXPECT_SAME_BITS(a, b) EXPECT_PRED2(::velmora::SameBits, a, b)
