// The converter window on Windows itself, drawn with the platform's own
// controls from the window's description: the W (UTF-16) API throughout.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <string>

#include "form.h"
#include "notices.h"
#include "number_text.h"
#include "utf16.h"

namespace velmora::win32 {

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
  // The link's tooltip, made once the window has been drawn (none before).
  HWND Tooltip() const { return tooltip_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void MakeControls();
  void MakeTooltip();
  void SizeFrame();
  void DrawLink(const DRAWITEMSTRUCT& item);
  HFONT FontFor(const form::Font& font, bool underline = false);

  HINSTANCE instance_;
  Notices notices_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND focus_ = nullptr;  // the edit the keyboard was in before the window lost it
  UINT dpi_ = 96;
  bool highContrast_ = false;
  std::map<std::string, HWND> controls_;
  std::map<std::pair<int, int>, HFONT> fonts_;  // by face and pixels at dpi_, underlined apart
  DecimalSeparator separator_;
};

}  // namespace velmora::win32
