// The converter window on Windows itself, drawn with the platform's own
// controls from the window's description: the W (UTF-16) API throughout.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "form.h"
#include "number_text.h"

namespace velmora::win32 {

// What the window tells the user beside its fields: its boxes, what screen
// readers call each edit, and after a conversion what they hear. The program
// uses the platform's message boxes, annotations and notifications; a test
// records the texts instead, so that no box blocks it.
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

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// Whether the user has a high-contrast scheme on.
bool SystemHighContrast();

class ConverterWindow {
 public:
  // Makes the window, hidden, centred on the primary screen at its DPI.
  ConverterWindow(HINSTANCE instance, Notices notices);
  ~ConverterWindow();
  ConverterWindow(const ConverterWindow&) = delete;
  ConverterWindow& operator=(const ConverterWindow&) = delete;

  HWND Handle() const { return window_; }
  // The control of the description named `name` (none before it is made).
  HWND Control(const char* name) const;
  // The keys the window takes before its controls (Ctrl+Return converts) and
  // the dialog keys (Tab, Shift+Tab): true when `message` was used.
  bool TakeKey(MSG& message);

  // The conversion command, shared by the convert button and both arrows.
  void SpeedButton3Click();
  // The clear command.
  void SpeedButton4Click();
  // Hands the site address to the shell, for the link and the logo.
  void labloginClick();

  // The glyphs and the link in the system's colours under a high-contrast
  // scheme, in their own otherwise; the window follows the system's setting.
  void FollowContrast(bool highContrast);

  // Places, sizes and fonts for `dpi` (96: the description's own pixels).
  void Layout(UINT dpi);
  const DecimalSeparator& Separator() const { return separator_; }
  // The link's hint, made once the window has been drawn (none before).
  HWND Hint() const { return hint_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void MakeControls();
  void MakeHint();
  void SizeFrame();
  void DrawLink(const DRAWITEMSTRUCT& item);
  void DrawLogo(const DRAWITEMSTRUCT& item);
  HFONT FontFor(const form::Font& font, bool underline = false);

  HINSTANCE instance_;
  Notices notices_;
  HWND window_ = nullptr;
  HWND hint_ = nullptr;
  HWND focus_ = nullptr;  // the edit the keyboard was in before the window lost it
  UINT dpi_ = 96;
  bool highContrast_ = false;
  std::map<std::string, HWND> controls_;
  std::map<std::pair<int, int>, HFONT> fonts_;  // by face and pixels at dpi_, underlined apart
  DecimalSeparator separator_;
};

}  // namespace velmora::win32
