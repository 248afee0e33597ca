#include "soft_extended.h"

#include <optional>
#include <utility>

#include "wide_multiply.h"

namespace velmora::soft {

namespace {

// The top fraction bit, set in quiet NaNs and clear in signaling ones.
constexpr uint64_t kQuietBit = uint64_t{1} << 62;

// The binary64 (double) format: sign bit, 11-bit exponent biased by 1023,
// 52 fraction bits with an implied integer bit.
constexpr uint64_t kDoubleSignBit = uint64_t{1} << 63;
constexpr uint64_t kDoubleExponentField = 0x7FF0000000000000u;
constexpr uint64_t kDoubleFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleExponentBias = 1023;
constexpr int kDoubleMaxBiased = 2047;  // infinities and NaNs
constexpr int kDoubleSignificandBits = kDoubleFractionBits + 1;
// A double's fraction sits this far up in the extended significand.
constexpr int kDoubleToExtendedShift = kExtendedFractionBits - kDoubleFractionBits;
// The default NaN a store of an invalid operand gives: negative, quiet.
constexpr uint64_t kDoubleDefaultNaN = 0xFFF8000000000000u;
// The unit's default NaN ("real indefinite").
constexpr Bits kIndefinite = ExtendedBits::Indefinite();

// An unsigned 128-bit number in two halves, for significands with room for
// rounding bits. Only what the operations need.
struct U128 {
  uint64_t hi = 0, lo = 0;
};

int LeadingZeros(uint64_t v) {
  if (v == 0) return 64;
  int n = 0;
  for (uint64_t bit = kExtendedIntegerBit; !(v & bit); bit >>= 1) ++n;
  return n;
}

int LeadingZeros(U128 v) { return v.hi ? LeadingZeros(v.hi) : 64 + LeadingZeros(v.lo); }

U128 ShiftLeft(U128 v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {};
  if (n >= 64) return {v.lo << (n - 64), 0};
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// Shifts right, folding every bit shifted out into the lowest bit (sticky).
U128 ShiftRightSticky(U128 v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {0, (v.hi | v.lo) ? 1u : 0u};
  U128 r;
  uint64_t lost;
  if (n >= 64) {
    r = {0, n == 64 ? v.hi : v.hi >> (n - 64)};
    lost = v.lo | (n == 64 ? 0 : v.hi << (128 - n));
  } else {
    r = {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
    lost = v.lo << (64 - n);
  }
  r.lo |= lost ? 1 : 0;
  return r;
}

U128 Add128(U128 a, U128 b) {
  U128 r{a.hi + b.hi, a.lo + b.lo};
  if (r.lo < a.lo) ++r.hi;
  return r;
}

U128 Sub128(U128 a, U128 b) {
  U128 r{a.hi - b.hi, a.lo - b.lo};
  if (a.lo < b.lo) --r.hi;
  return r;
}

bool Less128(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

U128 Multiply64(uint64_t a, uint64_t b) {
  const WideProduct p = MultiplyWide(a, b);
  return {p.hi, p.lo};
}

enum class Kind { Zero, Finite, Infinity, QuietNaN, SignalingNaN, Unsupported };

// An operand taken apart. For finite values the significand is normalised
// (integer bit set) and value = significand × 2^(exponent − 63).
struct Operand {
  Kind kind;
  bool negative;
  bool denormal;  // a subnormal or pseudo-denormal encoding
  int exponent;
  uint64_t significand;
  Bits bits;
};

Operand Unpack(Bits b) {
  Operand o{Kind::Finite, b.IsNegative(), false, 0, b.mantissa, b};
  const int biased = b.BiasedExponent();
  const bool integerBit = b.HasIntegerBit();
  if (biased == kExtendedExponentMask) {
    if (!integerBit) {
      o.kind = Kind::Unsupported;  // pseudo-infinity, pseudo-NaN
    } else if ((b.mantissa << 1) == 0) {
      o.kind = Kind::Infinity;
    } else {
      o.kind = (b.mantissa & kQuietBit) ? Kind::QuietNaN : Kind::SignalingNaN;
    }
  } else if (biased == 0) {
    if (b.mantissa == 0) {
      o.kind = Kind::Zero;
    } else {
      // Subnormals and pseudo-denormals both have the exponent of 1.
      o.denormal = true;
      const int shift = LeadingZeros(b.mantissa);
      o.significand = b.mantissa << shift;
      o.exponent = 1 - kExtendedExponentBias - shift;
    }
  } else if (!integerBit) {
    o.kind = Kind::Unsupported;  // unnormal
  } else {
    o.exponent = biased - kExtendedExponentBias;
  }
  return o;
}

bool IsNaN(const Operand& o) { return o.kind == Kind::QuietNaN || o.kind == Kind::SignalingNaN; }

Bits Quiet(Bits b) { return {b.signExponent, b.mantissa | kQuietBit}; }

constexpr Bits Infinity(bool negative) { return ExtendedBits::Infinity(negative); }
constexpr Bits Zero(bool negative) { return ExtendedBits::Zero(negative); }

// The NaN result of an operation with at least one NaN operand.
Result PropagateNaN(const Operand& a, const Operand& b) {
  Result r;
  if (a.kind == Kind::SignalingNaN || b.kind == Kind::SignalingNaN) r.flags |= kInvalid;
  if (IsNaN(a) && IsNaN(b) && a.kind != b.kind) {
    // A quiet NaN wins over a signaling one.
    r.value = Quiet(a.kind == Kind::QuietNaN ? a.bits : b.bits);
  } else if (IsNaN(a) && IsNaN(b)) {
    // Of two of a kind, the larger significand wins; between equal ones, the first.
    r.value = Quiet(b.bits.mantissa > a.bits.mantissa ? b.bits : a.bits);
  } else {
    r.value = Quiet(IsNaN(a) ? a.bits : b.bits);
  }
  return r;
}

// Rounds sign × significand × 2^(exponent − 127), significand normalised (bit
// 127 set), to `precision` bits with the exponent range of a format with
// `bias` and all-ones exponent `maxBiased`; ties to even. Returns the biased
// exponent field and the significand right-aligned in `precision` bits (with
// its integer bit for normal results).
struct Rounded {
  int biased;
  uint64_t significand;
  uint16_t flags;
};

Rounded RoundSignificand(int exponent, U128 sig, int precision, int bias, int maxBiased) {
  Rounded r{exponent + bias, 0, 0};
  bool tiny = false;
  if (r.biased < 1) {
    tiny = true;
    sig = ShiftRightSticky(sig, 1 - r.biased);
    r.biased = 0;
  }
  // Keep `precision` bits from the top; the rest, left-aligned, decides.
  uint64_t mantissa = sig.hi >> (64 - precision);
  const U128 rest = ShiftLeft(sig, precision);
  const U128 half{kExtendedIntegerBit, 0};
  const bool inexact = rest.hi || rest.lo;
  const bool roundUp = Less128(half, rest) || (rest.hi == half.hi && rest.lo == 0 && (mantissa & 1));
  if (roundUp) {
    ++mantissa;
    const uint64_t overflowBit = precision == 64 ? 0 : uint64_t{1} << precision;
    if (precision == 64 ? mantissa == 0 : mantissa == overflowBit) {
      mantissa = uint64_t{1} << (precision - 1);
      ++r.biased;
    } else if (r.biased == 0 && (mantissa >> (precision - 1))) {
      r.biased = 1;  // rounded up into the smallest normal
    }
  }
  if (inexact) r.flags |= kInexact;
  if (tiny && inexact) r.flags |= kUnderflow;
  if (r.biased >= maxBiased) {
    r.flags |= kOverflow | kInexact;
    r.biased = maxBiased;
    mantissa = 0;
  }
  r.significand = mantissa;
  return r;
}

Result Pack(bool negative, int exponent, U128 sig) {
  if (sig.hi == 0 && sig.lo == 0) return {Zero(negative), 0};
  const int shift = LeadingZeros(sig);
  const Rounded r =
      RoundSignificand(exponent - shift, ShiftLeft(sig, shift), 64, kExtendedExponentBias, kExtendedExponentMask);
  Result out;
  out.flags = r.flags;
  out.value.signExponent = static_cast<uint16_t>(r.biased | (negative ? kExtendedSignBit : 0));
  out.value.mantissa = r.biased == kExtendedExponentMask ? kExtendedIntegerBit : r.significand;
  return out;
}

}  // namespace

Result RoundToExtended(bool negative, int exponent, uint64_t high, uint64_t low) {
  return Pack(negative, exponent, {high, low});
}

namespace {

// The operands every binary operation treats alike: an unsupported encoding
// is an invalid operation, and a NaN propagates.
std::optional<Result> Exceptional(const Operand& a, const Operand& b) {
  if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) return Result{kIndefinite, kInvalid};
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  return std::nullopt;
}

uint16_t DenormalFlag(const Operand& a, const Operand& b) { return (a.denormal || b.denormal) ? kDenormal : 0; }

Result AddSigned(Bits aBits, Bits bBits, bool negateB) {
  Operand a = Unpack(aBits), b = Unpack(bBits);
  if (auto r = Exceptional(a, b)) return *r;
  if (negateB) b.negative = !b.negative;
  const uint16_t flags = DenormalFlag(a, b);
  if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
    if (a.kind == Kind::Infinity && b.kind == Kind::Infinity && a.negative != b.negative) {
      return {kIndefinite, static_cast<uint16_t>(flags | kInvalid)};
    }
    return {Infinity(a.kind == Kind::Infinity ? a.negative : b.negative), flags};
  }
  if (a.kind == Kind::Zero && b.kind == Kind::Zero) return {Zero(a.negative && b.negative), flags};
  if (a.kind == Kind::Zero) return {Pack(b.negative, b.exponent, {b.significand, 0}).value, flags};
  if (b.kind == Kind::Zero) return {Pack(a.negative, a.exponent, {a.significand, 0}).value, flags};

  // Larger magnitude first; both as significand × 2^(exponent − 127).
  if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
    std::swap(a, b);
  }
  U128 x{a.significand, 0};
  U128 y = ShiftRightSticky(U128{b.significand, 0}, a.exponent - b.exponent);
  int exponent = a.exponent;
  U128 sum;
  if (a.negative == b.negative) {
    // One spare bit on top for the carry.
    x = ShiftRightSticky(x, 1);
    y = ShiftRightSticky(y, 1);
    ++exponent;
    sum = Add128(x, y);
  } else {
    sum = Sub128(x, y);
    if (sum.hi == 0 && sum.lo == 0) return {Zero(false), flags};  // exact cancellation
  }
  Result r = Pack(a.negative, exponent, sum);
  r.flags |= flags;
  return r;
}

}  // namespace

Result Add(Bits a, Bits b) { return AddSigned(a, b, false); }
Result Subtract(Bits a, Bits b) { return AddSigned(a, b, true); }

Result Multiply(Bits aBits, Bits bBits) {
  const Operand a = Unpack(aBits), b = Unpack(bBits);
  if (auto r = Exceptional(a, b)) return *r;
  const bool negative = a.negative != b.negative;
  const uint16_t flags = DenormalFlag(a, b);
  const bool aInf = a.kind == Kind::Infinity, bInf = b.kind == Kind::Infinity;
  if ((aInf && b.kind == Kind::Zero) || (bInf && a.kind == Kind::Zero)) {
    return {kIndefinite, static_cast<uint16_t>(flags | kInvalid)};
  }
  if (aInf || bInf) return {Infinity(negative), flags};
  if (a.kind == Kind::Zero || b.kind == Kind::Zero) return {Zero(negative), flags};
  // significand_a × significand_b × 2^(ea + eb − 126)
  Result r = Pack(negative, a.exponent + b.exponent + 1, Multiply64(a.significand, b.significand));
  r.flags |= flags;
  return r;
}

Result Divide(Bits aBits, Bits bBits) {
  const Operand a = Unpack(aBits), b = Unpack(bBits);
  if (auto r = Exceptional(a, b)) return *r;
  const bool negative = a.negative != b.negative;
  const uint16_t flags = DenormalFlag(a, b);
  const bool aInf = a.kind == Kind::Infinity, bInf = b.kind == Kind::Infinity;
  if ((aInf && bInf) || (a.kind == Kind::Zero && b.kind == Kind::Zero)) {
    return {kIndefinite, static_cast<uint16_t>(flags | kInvalid)};
  }
  if (aInf) return {Infinity(negative), flags};
  if (bInf || a.kind == Kind::Zero) return {Zero(negative), flags};
  // (A zero divisor is reported alone, even for a denormal dividend.)
  if (b.kind == Kind::Zero) return {Infinity(negative), kZeroDivide};
  // 66 quotient bits after the integer bit, and a sticky bit.
  U128 quotient;
  bool remainderNonzero;
#if defined(__SIZEOF_INT128__)
  // floor(sa × 2^66 / sb) in two steps of the target's 128-bit division:
  // sa × 2^63 < 2^127, then the remainder (below sb) times 2^3.
  using Wide = unsigned __int128;
  const Wide high = (Wide{a.significand} << 63) / b.significand;
  const Wide rest = ((Wide{a.significand} << 63) % b.significand) << 3;
  const Wide whole = (high << 3) | (rest / b.significand);
  quotient = {static_cast<uint64_t>(whole >> 64), static_cast<uint64_t>(whole)};
  remainderNonzero = rest % b.significand != 0;
#else
  // Restoring division, a bit at a time.
  U128 remainder{0, a.significand};
  const U128 divisor{0, b.significand};
  for (int i = 0; i < 67; ++i) {
    quotient = ShiftLeft(quotient, 1);
    if (!Less128(remainder, divisor)) {
      remainder = Sub128(remainder, divisor);
      quotient.lo |= 1;
    }
    remainder = ShiftLeft(remainder, 1);
  }
  remainderNonzero = remainder.hi || remainder.lo;
#endif
  // quotient = floor(sa / sb × 2^66); one more bit below it says whether
  // anything remained: value ≈ (2 quotient + sticky) × 2^(ea − eb − 67).
  quotient = ShiftLeft(quotient, 1);
  if (remainderNonzero) quotient.lo |= 1;
  Result r = Pack(negative, a.exponent - b.exponent - 67 + 127, quotient);
  r.flags |= flags;
  return r;
}

Result RoundToWhole(Bits bits) {
  const Operand a = Unpack(bits);
  if (a.kind == Kind::Unsupported) return {kIndefinite, kInvalid};
  if (IsNaN(a)) return PropagateNaN(a, a);
  if (a.kind != Kind::Finite) return {bits, 0};
  const uint16_t denormal = a.denormal ? kDenormal : 0;
  if (a.exponent >= 63) return {bits, denormal};
  uint64_t whole;
  bool inexact;
  if (a.exponent < 0) {
    // Below 1: 0, or 1 above one half (one half itself goes to the even 0).
    whole = (a.exponent == -1 && a.significand > kExtendedIntegerBit) ? 1 : 0;
    inexact = true;
  } else {
    const int fractionBits = 63 - a.exponent;
    const uint64_t fraction = a.significand & ((uint64_t{1} << fractionBits) - 1);
    const uint64_t half = uint64_t{1} << (fractionBits - 1);
    whole = a.significand >> fractionBits;
    inexact = fraction != 0;
    if (fraction > half || (fraction == half && (whole & 1))) ++whole;
  }
  const uint16_t flags = static_cast<uint16_t>(denormal | (inexact ? kInexact : 0));
  if (whole == 0) return {Zero(a.negative), flags};
  Result r = Pack(a.negative, 127, U128{0, whole});
  r.flags |= flags;
  return r;
}

Result Scale(Bits aBits, Bits bBits) {
  const Operand a = Unpack(aBits), b = Unpack(bBits);
  if (auto r = Exceptional(a, b)) return *r;
  const uint16_t flags = DenormalFlag(a, b);
  if (b.kind == Kind::Infinity) {
    if (a.kind == Kind::Zero && !b.negative) return {kIndefinite, static_cast<uint16_t>(flags | kInvalid)};
    if (a.kind == Kind::Infinity && b.negative) return {kIndefinite, static_cast<uint16_t>(flags | kInvalid)};
    if (a.kind == Kind::Infinity || a.kind == Kind::Zero) return {aBits, flags};
    return {b.negative ? Zero(a.negative) : Infinity(a.negative), flags};
  }
  if (a.kind != Kind::Finite) return {aBits, flags};
  // trunc(b), saturated far beyond any exponent the format can reach.
  int64_t n = 0;
  if (b.kind == Kind::Finite && b.exponent >= 0) {
    n = b.exponent >= 20 ? 1 << 20 : static_cast<int64_t>(b.significand >> (63 - b.exponent));
    if (b.negative) n = -n;
  }
  Result r = Pack(a.negative, static_cast<int>(a.exponent + n), U128{a.significand, 0});
  r.flags |= flags;
  return r;
}

int Compare(Bits aBits, Bits bBits) {
  const Operand a = Unpack(aBits), b = Unpack(bBits);
  auto unordered = [](const Operand& o) { return IsNaN(o) || o.kind == Kind::Unsupported; };
  if (unordered(a) || unordered(b)) return 2;
  // Order by a key: sign, then magnitude (zero below every finite, infinity above).
  auto magnitudeLess = [](const Operand& x, const Operand& y) {
    auto rank = [](const Operand& o) { return o.kind == Kind::Zero ? 0 : o.kind == Kind::Finite ? 1 : 2; };
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    if (x.kind != Kind::Finite) return false;
    return x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
  };
  const bool aZero = a.kind == Kind::Zero, bZero = b.kind == Kind::Zero;
  if (aZero && bZero) return 0;
  const bool aNegative = a.negative && !aZero, bNegative = b.negative && !bZero;
  if (aNegative != bNegative) return aNegative ? -1 : 1;
  if (magnitudeLess(a, b)) return aNegative ? 1 : -1;
  if (magnitudeLess(b, a)) return aNegative ? -1 : 1;
  return 0;
}

DoubleResult ToDouble(Bits bits) {
  const Operand a = Unpack(bits);
  const uint64_t sign = a.negative ? kDoubleSignBit : 0;
  switch (a.kind) {
    case Kind::Unsupported: return {kDoubleDefaultNaN, kInvalid};
    case Kind::Zero: return {sign, 0};
    case Kind::Infinity: return {sign | kDoubleExponentField, 0};
    case Kind::QuietNaN:
    case Kind::SignalingNaN: {
      const uint64_t fraction = ((bits.mantissa | kQuietBit) >> kDoubleToExtendedShift) & kDoubleFractionMask;
      return {sign | kDoubleExponentField | fraction,
              static_cast<uint16_t>(a.kind == Kind::SignalingNaN ? kInvalid : 0)};
    }
    case Kind::Finite: break;
  }
  const Rounded r = RoundSignificand(a.exponent, U128{a.significand, 0}, kDoubleSignificandBits, kDoubleExponentBias,
                                     kDoubleMaxBiased);
  // (Storing a denormal does not report a denormal operand.)
  return {sign | (uint64_t(r.biased) << kDoubleFractionBits) | (r.significand & kDoubleFractionMask), r.flags};
}

Result FromDouble(uint64_t d) {
  const bool negative = d & kDoubleSignBit;
  const int biased = static_cast<int>((d & kDoubleExponentField) >> kDoubleFractionBits);
  const uint64_t fraction = d & kDoubleFractionMask;
  const uint16_t sign = negative ? kExtendedSignBit : 0;
  if (biased == kDoubleMaxBiased) {
    if (fraction == 0) return {Infinity(negative), 0};
    const bool signaling = !(fraction >> (kDoubleFractionBits - 1));
    return {{static_cast<uint16_t>(sign | kExtendedExponentMask),
             kExtendedIntegerBit | kQuietBit | (fraction << kDoubleToExtendedShift)},
            static_cast<uint16_t>(signaling ? kInvalid : 0)};
  }
  if (biased == 0) {
    if (fraction == 0) return {Zero(negative), 0};
    // fraction × 2^-1074, the exponent Pack takes being that of the top bit of
    // a 64-bit significand: −1074 + 63.
    Result r = Pack(negative, -1074 + 63, U128{fraction, 0});
    r.flags = kDenormal;
    return r;
  }
  return {{static_cast<uint16_t>(sign | (biased - kDoubleExponentBias + kExtendedExponentBias)),
           kExtendedIntegerBit | (fraction << kDoubleToExtendedShift)},
          0};
}

}  // namespace velmora::soft
