// The speed buttons' glyphs as shapes, so that every front end draws them
// sharp at any pixel density: each lives in a 16 × 16 unit square, y
// pointing down, and is drawn in one ink on a light ground.
#pragma once

#include "form.h"

namespace velmora::form {

// The side of the square the shapes live in.
inline constexpr double kGlyphSquare = 16.0;

// Whether the glyph's shape covers the point (x, y) of its square.
bool GlyphCovers(Glyph glyph, double x, double y);

// The ink each glyph is drawn in on a light ground.
Rgb GlyphInk(Glyph glyph);

}  // namespace velmora::form
