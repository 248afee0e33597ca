// Colours that stay readable on whatever background a front end's settings give
// (a dark palette, a dark colour scheme), for every front end.
#pragma once

#include "form.h"

namespace velmora::form {

// WCAG 2 thresholds: normal text needs 4.5:1 against its background, large text
// and graphical objects (the glyphs) 3:1.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kGraphicContrast = 3.0;

// The WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double ContrastRatio(Rgb a, Rgb b);

// `wanted` itself when it reaches `minimum` against `background`; otherwise the
// same hue made lighter on a dark background (darker on a light one) just far
// enough to reach it, or as far as it goes.
Rgb ReadableOn(Rgb wanted, Rgb background, double minimum);

}  // namespace velmora::form
