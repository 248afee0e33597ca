// The window's pictures, built into the program as pixels.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>

struct EmbeddedImage {
  // The pixel ratio a logo picture is made for, or an icon's size.
  double madeFor;
  int width;
  int height;
  bool hasAlpha;
  // Premultiplied ARGB words (opaque RGB when !hasAlpha), row by row.
  const std::uint32_t* pixels;

  // The picture over the program's own read-only pixels: nothing is decoded
  // or copied until it is painted.
  QImage Image() const;
};

// The logo at scale 1 and at each larger ratio the build renders it at.
std::span<const EmbeddedImage> LogoImages();
// The program icon at the sizes the task bar and task switcher use.
std::span<const EmbeddedImage> IconImages();
