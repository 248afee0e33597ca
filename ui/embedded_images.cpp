#include "embedded_images.h"

namespace velmora::ui {

// The icons are defined next to the logo at scale 1 (its first picture): a
// start at scale 1 reads only those, and so touches few pages.
namespace icon {
#include "icon_pixels.inc"
}  // namespace icon
namespace logo {
#include "logo_pixels.inc"
}  // namespace logo

QImage ImageOf(const EmbeddedImage& picture) {
  return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                qsizetype(picture.width) * 4,
                picture.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

std::span<const EmbeddedImage> LogoImages() { return logo::kPictures; }
std::span<const EmbeddedImage> IconImages() { return icon::kPictures; }

}  // namespace velmora::ui
