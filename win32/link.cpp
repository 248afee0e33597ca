/*
 * Fills an owner-drawn item's rectangle with the window colour, then writes one line of text inset
 * from its top left by a margin scaled to `dpi`.
 */
#include "link.h"

#include "density.h"
#include "form.h"

namespace velmora::win32 {

void DrawLinkText(const DRAWITEMSTRUCT& item, const std::wstring& text, HFONT underlined, bool highContrast, UINT dpi) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(item.hDC, underlined);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, highContrast ? GetSysColor(COLOR_HOTLIGHT)
                                      : RGB(form::kLinkInk.red, form::kLinkInk.green, form::kLinkInk.blue));
  const int margin = Scaled(form::kLinkMargin, dpi);
  TextOutW(item.hDC, item.rcItem.left + margin, item.rcItem.top + margin, text.c_str(), int(text.size()));
  // The caller owns `underlined` and can't delete it while a DC holds it.
  SelectObject(item.hDC, old);
}

}  // namespace velmora::win32
