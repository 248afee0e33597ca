/*
 * Samples a glyph's shape into an image in the ink passed by the caller; GlyphColour supplies the
 * ink for light ground.
 */
#include "glyphs.h"

#include "glyph_shapes.h"


QColor GlyphColour(Glyph glyph) {
  const velmora::form::Rgb ink = velmora::form::GlyphInk(glyph);
  return QColor(ink.red, ink.green, ink.blue);
}

QImage DrawGlyph(Glyph glyph, int pixels, const QColor& ink) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // At 32 pixels a unit is 0.5, so pixel 0 samples at 0.25.
  const double unit = velmora::form::kGlyphSquare / pixels;
  const QRgb colour = ink.rgba();
  for (int j = 0; j < pixels; ++j) {
    for (int i = 0; i < pixels; ++i) {
      if (velmora::form::GlyphCovers(glyph, (i + 0.5) * unit, (j + 0.5) * unit)) image.setPixel(i, j, colour);
    }
  }
  return image;
}
