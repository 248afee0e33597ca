// Colours that stay readable on whatever background the desktop's palette gives:
// the window's rule (form/contrast.h) on the toolkit's colours.
#pragma once

#include <QColor>

#include "contrast.h"

class QWidget;

namespace velmora::ui {

using velmora::form::kGraphicContrast;
using velmora::form::kTextContrast;

// The WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it reaches `minimum` against `background`; otherwise the
// same hue made lighter on a dark background (darker on a light one) just far
// enough to reach it, or as far as it goes.
QColor ReadableOn(const QColor& wanted, const QColor& background, double minimum);

// The colour a transparent widget is seen on: its parent's background.
QColor BackgroundBehind(const QWidget& widget);

}  // namespace velmora::ui
