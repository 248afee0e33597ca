// A picture built into a program as pixels (the logo and the icon, rendered
// at build time), for every front end: nothing is decoded at run time.
#pragma once

#include <cstdint>
#include <span>

struct EmbeddedImage {
  // The pixel ratio the picture is made for (an icon, drawn at its own
  // size, is made for 1).
  double pixelRatio;
  int width;
  int height;
  bool hasAlpha;
  // Premultiplied ARGB words (opaque RGB when !hasAlpha), row by row.
  const std::uint32_t* pixels;
};

// The picture to draw at `ratio` device pixels per pixel: the one made for
// the smallest ratio at or above it, scaled down; above them all the one made
// for the largest, scaled up. `pictures` are logo pictures, in any order.
const EmbeddedImage& PictureForRatio(std::span<const EmbeddedImage> pictures, double ratio);
