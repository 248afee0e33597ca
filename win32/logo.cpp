/*
 * Paints the embedded picture chosen for the density at the DC's origin, stretched where its own
 * ratio differs from the screen's.
 */
#include "logo.h"

#include <cmath>

#include "density.h"
#include "embedded_image.h"

namespace velmora::win32 {

namespace {

namespace logo {
#include "logo_pixels.inc"
}  // namespace logo

}  // namespace

void DrawLogo(HDC dc, UINT dpi) {
  const double ratio = double(dpi) / kDescriptionDpi;
  const EmbeddedImage* best = &PictureForRatio(logo::kPictures, ratio);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = best->width;
  info.bmiHeader.biHeight = -best->height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  // Four bytes a pixel keep each row DWORD-aligned, as a DIB needs, without padding.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // At 144 dpi `ratio` is 1.5, so a picture 96 pixels wide with `pixelRatio` 2 is drawn 72 wide.
  const int width = int(std::lround(best->width * ratio / best->pixelRatio));
  const int height = int(std::lround(best->height * ratio / best->pixelRatio));
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, best->width, best->height, best->pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace velmora::win32
