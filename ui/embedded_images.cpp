#include "embedded_images.h"

// The icons are defined next to the logo at scale 1 (its first picture): a
// start at scale 1 reads only those, and so touches few pages.
namespace icon {
#include "icon_pixels.inc"
}  // namespace icon
namespace logo {
#include "logo_pixels.inc"
}  // namespace logo

QImage EmbeddedImage::Image() const {
  return QImage(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(width) * 4,
                hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

std::span<const EmbeddedImage> LogoImages() { return logo::kPictures; }
std::span<const EmbeddedImage> IconImages() { return icon::kPictures; }
