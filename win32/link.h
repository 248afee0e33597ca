// The maker's link, drawn by the window: its address underlined in the
// link's blue, or under a high-contrast scheme in the user's colour for
// hot-tracked items, as the platform's controls draw them.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace velmora::win32 {

void DrawLinkText(const DRAWITEMSTRUCT& item, const std::wstring& text, HFONT underlined, bool highContrast, UINT dpi);

}  // namespace velmora::win32
