// The window's pictures, built into the program as pixels.
#pragma once

#include <QImage>
#include <span>

#include "embedded_image.h"

namespace velmora::ui {

// The picture over the program's own read-only pixels: nothing is decoded or
// copied until it is painted.
QImage ImageOf(const EmbeddedImage& picture);

// The logo at scale 1 and at each larger ratio the build renders it at.
std::span<const EmbeddedImage> LogoImages();
// The program icon at the sizes the task bar and task switcher use.
std::span<const EmbeddedImage> IconImages();

}  // namespace velmora::ui
