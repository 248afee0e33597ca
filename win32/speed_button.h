// A flat speed button on the platform's owner-drawn button: its glyph and
// caption, its edges under the pointer and while pressed, and its click.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "density.h"
#include "form.h"

namespace velmora::win32 {

// Sent to each speed button when the window's colours change: WPARAM true
// under a high-contrast scheme.
inline constexpr UINT kFollowContrast = WM_APP + 1;

// Makes the owner-drawn `button` a speed button with `glyph` and `caption`
// (its window text stays its name for screen readers).
void MakeSpeedButton(HWND button, form::Glyph glyph, std::wstring caption, bool highContrast);

}  // namespace velmora::win32
