#include "embedded_image.h"

const EmbeddedImage& PictureForRatio(std::span<const EmbeddedImage> pictures, double ratio) {
  const EmbeddedImage* above = nullptr;
  const EmbeddedImage* largest = &pictures.front();
  for (const EmbeddedImage& picture : pictures) {
    if (picture.madeFor >= ratio && (!above || picture.madeFor < above->madeFor)) above = &picture;
    if (picture.madeFor > largest->madeFor) largest = &picture;
  }
  return above ? *above : *largest;
}
