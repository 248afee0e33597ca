#include "speed_button.h"

#include <windowsx.h>

#include <vector>

#include "glyph_shapes.h"

namespace velmora::win32 {

namespace {

// Under a high-contrast scheme the user's own colours replace the glyphs':
// the text colour, as the platform's controls draw them.
COLORREF GlyphInk(form::Glyph glyph, bool highContrast) {
  if (highContrast) return GetSysColor(COLOR_WINDOWTEXT);
  const form::Rgb ink = form::GlyphInk(glyph);
  return RGB(ink.red, ink.green, ink.blue);
}

// A flat speed button: idle it draws only its glyph and caption; with the
// pointer over it a raised edge, while pressed a sunken one with glyph and
// caption one pixel right and down. It never takes the keyboard. A click,
// or BM_CLICK, is sent to the parent as BN_CLICKED. It is the platform's
// owner-drawn button, whose mouse, painting and text this subclass takes
// over, so that screen readers find a push button named by its window text
// (the button's name for them; the caption it draws is apart).
struct SpeedButtonState {
  form::Glyph glyph;
  std::wstring caption;
  HFONT font = nullptr;
  UINT dpi = kDescriptionDpi;
  bool hover = false, pressed = false, captured = false;
  bool highContrast = false;
};

void PaintSpeedButton(HWND button, const SpeedButtonState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  RECT area;
  GetClientRect(button, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  if (state.pressed) {
    DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
  } else if (state.hover) {
    DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
  }
  const std::wstring& caption = state.caption;
  HGDIOBJ oldFont = SelectObject(dc, state.font);
  SIZE text{0, 0};
  if (!caption.empty()) GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &text);
  const int side = Scaled(form::kGlyphPixels, state.dpi);
  const form::SpeedButtonPlaces at = form::PlaceSpeedButton(
      area.right, area.bottom, side, Scaled(form::kGlyphCaptionGap, state.dpi), text.cx, text.cy, state.pressed);
  const COLORREF ink = GlyphInk(state.glyph, state.highContrast);
  const std::vector<bool> covered = form::GlyphPixels(state.glyph, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (covered[size_t(y) * size_t(side) + size_t(x)]) SetPixelV(dc, at.glyphLeft + x, at.glyphTop + y, ink);
    }
  }
  if (!caption.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutW(dc, at.captionLeft, at.captionTop, caption.c_str(), int(caption.size()));
  }
  SelectObject(dc, oldFont);
  EndPaint(button, &paint);
}

LRESULT CALLBACK SpeedButtonProcedure(HWND button, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  auto* state = reinterpret_cast<SpeedButtonState*>(data);
  auto click = [&] {
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
  };
  auto inside = [&](LPARAM at) {
    RECT area;
    GetClientRect(button, &area);
    const POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    return PtInRect(&area, p) != FALSE;
  };
  switch (message) {
    case WM_NCDESTROY:
      RemoveWindowSubclass(button, &SpeedButtonProcedure, 0);
      delete state;
      break;
    case WM_SETFONT:
      state->font = HFONT(w);
      state->dpi = GetDpiForWindow(button);
      if (l) InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return LRESULT(state->font);
    case kFollowContrast:
      state->highContrast = w != 0;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_PAINT: PaintSpeedButton(button, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      if (!state->hover) {
        state->hover = true;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = button;
        TrackMouseEvent(&track);
        InvalidateRect(button, nullptr, TRUE);
      }
      if (state->captured && state->pressed != inside(l)) {
        state->pressed = inside(l);
        InvalidateRect(button, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      state->hover = false;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a double click is two clicks
      SetCapture(button);
      state->captured = state->pressed = true;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      if (state->captured) {
        ReleaseCapture();
        const bool clicked = inside(l);
        state->captured = state->pressed = false;
        InvalidateRect(button, nullptr, TRUE);
        if (clicked) click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      state->captured = state->pressed = false;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case BM_CLICK: click(); return 0;
    default: break;
  }
  return DefSubclassProc(button, message, w, l);
}

}  // namespace

void MakeSpeedButton(HWND button, form::Glyph glyph, std::wstring caption, bool highContrast) {
  SetWindowSubclass(button, &SpeedButtonProcedure, 0, DWORD_PTR(new SpeedButtonState{glyph, std::move(caption)}));
  SendMessageW(button, kFollowContrast, highContrast, 0);
}

}  // namespace velmora::win32
