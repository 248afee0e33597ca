// What the window tells the user beside its fields: its boxes, what screen
// readers call each edit, and after a conversion what they hear. The program
// uses the platform's message boxes, annotations and notifications; a test
// records the texts instead, so that no box blocks it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace velmora::win32 {

struct Notices {
  std::function<void(HWND owner, const std::wstring& text)> message;    // the user message box
  std::function<void(HWND owner, const std::wstring& text)> error;      // the error box
  std::function<void(HWND window, const std::wstring& text)> announce;  // a notification for screen readers
  // The name and description screen readers give `control`.
  std::function<void(HWND control, const std::wstring& name, const std::wstring& description)> describe;
};
Notices PlatformNotices();
// What the platform's box shows of `text` on a screen of `dpi` whose work
// area is `workWidth` pixels wide: a huge message shortened in the middle,
// as in every box of the window, and a word wider than half the work area
// (in the box's font) broken into lines, since the box wraps between words
// alone and would grow wider than the screen.
std::wstring ShownInABox(const std::wstring& text, UINT dpi, int workWidth);
// The width of `text` in the platform's message-box font at `dpi`.
int MessageFontWidth(std::wstring_view text, UINT dpi);

}  // namespace velmora::win32
