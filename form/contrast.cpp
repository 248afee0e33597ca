#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace velmora::form {

namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double Luminance(Rgb c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red / 255.0) + 0.7152 * linear(c.green / 255.0) + 0.0722 * linear(c.blue / 255.0);
}

// The luminance at which black and white contrast equally with a background:
// (L + 0.05) / 0.05 = 1.05 / (L + 0.05) gives L = sqrt(1.05 × 0.05) − 0.05.
const double kEvenLuminance = std::sqrt(1.05 * 0.05) - 0.05;

// HSL lightness steps tried when a colour must move: fine enough that the
// result stops close to the threshold.
constexpr int kLightnessSteps = 100;

struct Hsl {
  double hue, saturation, lightness;  // hue in [0, 1)
};

Hsl ToHsl(Rgb c) {
  const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  const double lightness = (high + low) / 2, span = high - low;
  if (span == 0) return {0, 0, lightness};
  const double saturation = lightness > 0.5 ? span / (2 - high - low) : span / (high + low);
  double hue = high == r ? (g - b) / span + (g < b ? 6 : 0) : high == g ? (b - r) / span + 2 : (r - g) / span + 4;
  return {hue / 6, saturation, lightness};
}

Rgb FromHsl(Hsl c) {
  auto channel = [](double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  if (c.saturation == 0) return {byte(c.lightness), byte(c.lightness), byte(c.lightness)};
  const double q =
      c.lightness < 0.5 ? c.lightness * (1 + c.saturation) : c.lightness + c.saturation - c.lightness * c.saturation;
  const double p = 2 * c.lightness - q;
  return {byte(channel(p, q, c.hue + 1.0 / 3)), byte(channel(p, q, c.hue)), byte(channel(p, q, c.hue - 1.0 / 3))};
}

}  // namespace

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(Rgb wanted, Rgb background, double minimum) {
  if (ContrastRatio(wanted, background) >= minimum) return wanted;
  // On a dark background only lighter colours gain contrast, on a light one darker.
  const bool lighten = Luminance(background) < kEvenLuminance;
  const Hsl hsl = ToHsl(wanted);
  Rgb candidate = wanted;
  for (int step = 1; step <= kLightnessSteps; ++step) {
    const double t = double(step) / kLightnessSteps;
    const double lightness = lighten ? hsl.lightness + (1 - hsl.lightness) * t : hsl.lightness * (1 - t);
    candidate = FromHsl({hsl.hue, hsl.saturation, lightness});
    if (ContrastRatio(candidate, background) >= minimum) break;
  }
  return candidate;
}

}  // namespace velmora::form
