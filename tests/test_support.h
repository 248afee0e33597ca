// Helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include "extended.h"
#include "number_text.h"

namespace velmora {

inline const DecimalSeparator kDot = DecimalSeparator::Dot();

// Bitwise identity: tells -0 from +0.
inline bool SameBits(const Extended& a, const Extended& b) { return a.Bits() == b.Bits(); }

}  // namespace velmora

#define EXPECT_SAME_BITS(a, b) EXPECT_PRED2(::velmora::SameBits, a, b)
