/*
 * Turns a glyph's shape into a one-colour square image by copying a row-by-row mask with one flag
 * per pixel.
 */
#include "glyphs.h"

#include "glyph_shapes.h"

namespace velmora::ui {

QColor GlyphColour(Glyph glyph) {
  const velmora::form::Rgb ink = velmora::form::GlyphInk(glyph);
  return QColor(ink.red, ink.green, ink.blue);
}

QImage DrawGlyph(Glyph glyph, int pixels, const QColor& ink) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts uninitialised, and the loop writes only the covered pixels.
  image.fill(Qt::transparent);
  const QRgb colour = ink.rgba();
  const std::vector<bool> covered = velmora::form::GlyphPixels(glyph, pixels);
  for (int j = 0; j < pixels; ++j) {
    for (int i = 0; i < pixels; ++i) {
      if (covered[size_t(j) * size_t(pixels) + size_t(i)]) image.setPixel(i, j, colour);
    }
  }
  return image;
}

}  // namespace velmora::ui
