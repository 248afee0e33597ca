/*
 * Decides point by point whether a glyph covers a place in its square and builds pixel masks from
 * the answers. GlyphPixels asks GlyphCovers about each pixel, and GlyphCovers passes the point to
 * the glyph's own predicate, which joins simple triangle, stroke and box tests with "or". Ink and
 * button placement are worked out separately, and no state is kept between calls.
 */
#include "glyph_shapes.h"

#include <algorithm>
#include <cmath>

namespace velmora::form {

namespace {

struct Point {
  double x, y;
};

// Each cross product tells on which side of an edge p lies; mixed signs mean outside. Zero counts
// as inside, so the edges belong to the triangle, and the corners may run in either direction.
bool InTriangle(Point p, Point a, Point b, Point c) {
  auto side = [](Point p, Point q, Point r) { return (r.x - q.x) * (p.y - q.y) - (r.y - q.y) * (p.x - q.x); };
  const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// Clamping t to the segment gives the stroke round ends. a and b must differ, because their
// squared distance is the divisor.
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
  // The radii fit the bars: 7 − 5 = 2 and 7 − 2.6 = 4.4 bound the top one, 9.6 and 12 the bottom
  // one. Change them together or the joins show steps.
  const bool ring = p.x >= centre.x && 2.6 <= r && r <= 5.0;
  const bool top = 4 <= p.x && p.x < centre.x && 2 <= p.y && p.y < 4.4;
  const bool bottom = 6 <= p.x && p.x < centre.x && 9.6 <= p.y && p.y < 12;
  return ring || top || bottom || InTriangle(p, {6.5, 7}, {6.5, 14.6}, {1.2, 10.8});
}

}  // namespace

bool GlyphCovers(Glyph glyph, double x, double y) {
  const Point p{x, y};
  switch (glyph) {
    case Glyph::ArrowRight: return ArrowRight(p);
    case Glyph::Check: return CheckMark(p);
    case Glyph::CurvingBack: return CurvingBack(p);
  }
  return false;
}

Rgb GlyphInk(Glyph glyph) {
  switch (glyph) {
    case Glyph::ArrowRight: return {0x80, 0x00, 0x80};   // purple
    case Glyph::Check: return {0x00, 0x80, 0x00};        // green
    case Glyph::CurvingBack: return {0x00, 0x00, 0x80};  // dark blue
  }
  return {0, 0, 0};
}

std::vector<bool> GlyphPixels(Glyph glyph, int side) {
  std::vector<bool> covered(std::size_t(side) * std::size_t(side));
  const double unit = kGlyphSquare / side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      covered[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
          GlyphCovers(glyph, (x + 0.5) * unit, (y + 0.5) * unit);
  }
  return covered;
}

SpeedButtonPlaces PlaceSpeedButton(int width, int height, int glyphSide, int gap, int captionWidth, int captionHeight,
                                   bool pressed) {
  const int shift = pressed ? 1 : 0;
  const int between = captionWidth ? gap : 0;
  // Width 100, glyph 16, gap 4 and caption 40 give (100 − 60) / 2 = 20, with the caption at 40. A
  // group wider than the button gets a negative left.
  const int left = (width - (glyphSide + between + captionWidth)) / 2 + shift;
  return {left, (height - glyphSide) / 2 + shift, left + glyphSide + between, (height - captionHeight) / 2 + shift};
}

}  // namespace velmora::form
