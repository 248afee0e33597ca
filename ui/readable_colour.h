// Colours that stay readable on whatever ground the desktop's palette gives.
#pragma once

#include <QColor>

class QWidget;

// WCAG 2 thresholds: normal text needs 4.5:1 against its ground, large text
// and graphical objects (the glyphs) 3:1.
constexpr double kTextContrast = 4.5;
constexpr double kGraphicContrast = 3.0;

// The WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it reaches `minimum` against `ground`; otherwise the
// same hue made lighter on a dark ground (darker on a light one) just far
// enough to reach it, or as far as it goes.
QColor ReadableOn(const QColor& wanted, const QColor& ground, double minimum);

// The colour a transparent widget is seen on: its parent's ground.
QColor GroundBehind(const QWidget& widget);
