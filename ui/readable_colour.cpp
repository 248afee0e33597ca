/*
 * Converts Qt colours to 8-bit RGB for the contrast arithmetic in velmora::form, and its result
 * back to QColor.
 */
#include "readable_colour.h"

#include <QWidget>

namespace velmora::ui {

namespace {

velmora::form::Rgb RgbOf(const QColor& c) {
  // Alpha is dropped here, so a translucent colour counts as opaque.
  const QColor rgb = c.toRgb();
  return {std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())};
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) { return velmora::form::ContrastRatio(RgbOf(a), RgbOf(b)); }

QColor ReadableOn(const QColor& wanted, const QColor& background, double minimum) {
  const velmora::form::Rgb ink = velmora::form::ReadableOn(RgbOf(wanted), RgbOf(background), minimum);
  return QColor(ink.red, ink.green, ink.blue);
}

QColor BackgroundBehind(const QWidget& widget) {
  // A widget without a parent is its own backdrop, so the pointer is never null.
  const QWidget* behind = widget.parentWidget() ? widget.parentWidget() : &widget;
  return behind->palette().color(behind->backgroundRole());
}

}  // namespace velmora::ui
