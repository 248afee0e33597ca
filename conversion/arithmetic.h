// Raising to a power and the base-ten logarithm on extended numbers.
#pragma once

#include <cstdint>

#include "extended.h"

namespace velmora {

// base ^ exponent. Exponent 0 gives exactly 1; a zero base with a positive
// exponent gives 0; a whole exponent within 32 bits goes to WholePower; any
// other goes through e^(exponent × ln base) one rounded step at a time.
Extended RaisePower(const Extended& base, const Extended& exponent);

// base ^ n by repeated squaring, each product rounded, and one reciprocal for n < 0.
Extended WholePower(const Extended& base, int32_t n);

// log10(2) × log2(x) with one rounding: division by zero for ±0, invalid below 0.
Extended DecimalLogarithm(const Extended& x);

}  // namespace velmora
