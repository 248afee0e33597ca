#include "glyphs.h"

#include <algorithm>
#include <cmath>

namespace {

// The shapes live in a 16 × 16 unit square, y pointing down.
constexpr double kUnitSquare = 16.0;

struct Point {
  double x, y;
};

bool InTriangle(Point p, Point a, Point b, Point c) {
  auto side = [](Point p, Point q, Point r) {
    return (r.x - q.x) * (p.y - q.y) - (r.y - q.y) * (p.x - q.x);
  };
  const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

bool NearSegment(Point p, Point a, Point b, double halfWidth) {
  const double length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  const double t = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * (b.x - a.x)), p.y - (a.y + t * (b.y - a.y))) <= halfWidth;
}

bool ArrowRight(Point p) {
  const bool shaft = 2.5 <= p.x && p.x < 9 && 6 <= p.y && p.y < 10;
  return shaft || InTriangle(p, {8, 2.5}, {8, 13.5}, {13.5, 8});
}

bool CheckMark(Point p) {
  return NearSegment(p, {2.5, 8}, {6, 11.5}, 1.3) || NearSegment(p, {6, 11.5}, {13.5, 3.5}, 1.3);
}

// A U-turn: a bar along the top, a half ring on the right, and a bar along
// the bottom that ends in a head pointing to the lower left.
bool CurvingBack(Point p) {
  const Point centre{9.0, 7.0};
  const double r = std::hypot(p.x - centre.x, p.y - centre.y);
  const bool ring = p.x >= centre.x && 2.6 <= r && r <= 5.0;
  const bool top = 4 <= p.x && p.x < centre.x && 2 <= p.y && p.y < 4.4;
  const bool bottom = 6 <= p.x && p.x < centre.x && 9.6 <= p.y && p.y < 12;
  return ring || top || bottom || InTriangle(p, {6.5, 7}, {6.5, 14.6}, {1.2, 10.8});
}

bool Covers(Glyph glyph, Point p) {
  switch (glyph) {
    case Glyph::ArrowRight: return ArrowRight(p);
    case Glyph::Check: return CheckMark(p);
    case Glyph::CurvingBack: return CurvingBack(p);
  }
  return false;
}

}  // namespace

QColor GlyphColour(Glyph glyph) {
  switch (glyph) {
    case Glyph::ArrowRight: return QColor(0x80, 0x00, 0x80);   // purple
    case Glyph::Check: return QColor(0x00, 0x80, 0x00);        // green
    case Glyph::CurvingBack: return QColor(0x00, 0x00, 0x80);  // dark blue
  }
  return Qt::black;
}

QImage DrawGlyph(Glyph glyph, int pixels, const QColor& ink) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const double unit = kUnitSquare / pixels;
  const QRgb colour = ink.rgba();
  for (int j = 0; j < pixels; ++j) {
    for (int i = 0; i < pixels; ++i) {
      if (Covers(glyph, {(i + 0.5) * unit, (j + 0.5) * unit})) image.setPixel(i, j, colour);
    }
  }
  return image;
}
