#include "readable_colour.h"

#include <QWidget>
#include <cmath>

namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double Luminance(const QColor& c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The luminance at which black and white contrast equally with a ground:
// (L + 0.05) / 0.05 = 1.05 / (L + 0.05) gives L = sqrt(1.05 × 0.05) − 0.05.
const double kEvenLuminance = std::sqrt(1.05 * 0.05) - 0.05;

// HSL lightness steps tried when a colour must move: fine enough that the
// result stops close to the threshold.
constexpr int kLightnessSteps = 100;

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& ground, double minimum) {
  if (ContrastRatio(wanted, ground) >= minimum) return wanted;
  // On a dark ground only lighter colours gain contrast, on a light one darker.
  const bool lighten = Luminance(ground) < kEvenLuminance;
  const QColor hsl = wanted.toHsl();
  const float start = hsl.lightnessF();
  QColor candidate = wanted;
  for (int step = 1; step <= kLightnessSteps; ++step) {
    const float t = float(step) / kLightnessSteps;
    const float lightness = lighten ? start + (1 - start) * t : start * (1 - t);
    candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
    if (ContrastRatio(candidate, ground) >= minimum) break;
  }
  return candidate;
}

QColor GroundBehind(const QWidget& widget) {
  const QWidget* behind = widget.parentWidget() ? widget.parentWidget() : &widget;
  return behind->palette().color(behind->backgroundRole());
}
