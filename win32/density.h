// The window's pixels at a screen's density: the description's are at 96
// dots per inch.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace velmora::win32 {

inline constexpr UINT kDescriptionDpi = 96;

inline int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, int(dpi), int(kDescriptionDpi)); }

}  // namespace velmora::win32
