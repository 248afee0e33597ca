/*
 * Scans the pictures once for the nearest ratio at or above the wanted one, keeping the largest as
 * fallback.
 */
#include "embedded_image.h"

const EmbeddedImage& PictureForRatio(std::span<const EmbeddedImage> pictures, double ratio) {
  const EmbeddedImage* above = nullptr;
  // The span must hold at least one picture.
  const EmbeddedImage* largest = &pictures.front();
  for (const EmbeddedImage& picture : pictures) {
    if (picture.pixelRatio >= ratio && (!above || picture.pixelRatio < above->pixelRatio)) above = &picture;
    if (picture.pixelRatio > largest->pixelRatio) largest = &picture;
  }
  return above ? *above : *largest;
}
