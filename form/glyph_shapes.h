// The speed buttons' glyphs as shapes, so that every front end draws them
// sharp at any pixel density: each lives in a 16 × 16 unit square, y
// pointing down, and is drawn in one ink on a light background.
#pragma once

#include <vector>

#include "form.h"

namespace velmora::form {

// The side of the square the shapes live in.
inline constexpr double kGlyphSquare = 16.0;

// Whether the glyph's shape covers the point (x, y) of its square.
bool GlyphCovers(Glyph glyph, double x, double y);

// The glyph on a square of `side` device pixels, sampled at the pixels'
// centres (so sharp at every density): row by row, true where it covers.
std::vector<bool> GlyphPixels(Glyph glyph, int side);

// Where a speed button of width × height draws its glyph (a square of
// `glyphSide`) and its caption (captionWidth × captionHeight, none when 0):
// centred as one group, `gap` apart where there is a caption, one pixel right
// and down while pressed.
struct SpeedButtonPlaces {
  int glyphLeft, glyphTop, captionLeft, captionTop;
};
SpeedButtonPlaces PlaceSpeedButton(int width, int height, int glyphSide, int gap, int captionWidth, int captionHeight,
                                   bool pressed);

// The ink each glyph is drawn in on a light background.
Rgb GlyphInk(Glyph glyph);

}  // namespace velmora::form
