// A picture built into a program as pixels (the logo and the icon, rendered
// at build time), for every front end: nothing is decoded at run time.
#pragma once

#include <cstdint>

struct EmbeddedImage {
  // The pixel ratio a logo picture is made for, or an icon's size.
  double madeFor;
  int width;
  int height;
  bool hasAlpha;
  // Premultiplied ARGB words (opaque RGB when !hasAlpha), row by row.
  const std::uint32_t* pixels;
};
