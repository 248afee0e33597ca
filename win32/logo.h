// The logo `Image1`: the picture made for the window's density, at its
// natural size there, from the pixels the build renders (nothing is decoded).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace velmora::win32 {

void DrawLogo(HDC dc, UINT dpi);

}  // namespace velmora::win32
