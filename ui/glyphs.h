// The speed buttons' glyphs, drawn from their shapes at the pixel density of
// the screen, so that they stay sharp at any scale factor.
#pragma once

#include <QColor>
#include <QImage>

#include "form.h"

namespace velmora::ui {

using Glyph = velmora::form::Glyph;

// The ink colour each glyph is drawn in on a light background.
QColor GlyphColour(Glyph glyph);

// The glyph as `pixels` × `pixels` samples of its 16 × 16 unit square, taken
// at the pixel centres without smoothing: ink where the shape covers the
// centre, transparent elsewhere. At 16 pixels this is the button's picture at
// scale 1.
QImage DrawGlyph(Glyph glyph, int pixels, const QColor& ink);

}  // namespace velmora::ui
