#include "window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "conversion_command.h"
#include "density.h"
#include "link.h"
#include "logo.h"
#include "speed_button.h"

namespace velmora::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"VelmoraWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// A dialog frame, which also keeps an icon out of the title bar.
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Fires once the window has been drawn (a timer comes after painting).
constexpr UINT_PTR kMakeTooltipTimer = 1;

// The first control's identifier; the others follow in the description's order.
constexpr int kFirstId = 100;

// A control's place and size at `dpi`, from the description's pixels.
RECT PlaceAt(const form::Control& control, UINT dpi) {
  const form::Rect r = control.rect;
  const int left = Scaled(r.left, dpi), top = Scaled(r.top, dpi);
  return {left, top, left + Scaled(r.width, dpi), top + Scaled(r.height, dpi)};
}

// The platform's families for the window's faces.
const wchar_t* Family(form::Face face) {
  return face == form::Face::Serif ? L"Times New Roman" : L"Microsoft Sans Serif";
}

std::wstring TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(size_t(length) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

// The four edits as the conversion command sees them.
class EditFields : public ConversionView {
 public:
  EditFields(const ConverterWindow& window, const Notices& notices) : window_(window), notices_(notices) {}
  std::string FieldText(FieldId field) override { return Utf8(TextOf(Edit(field))); }
  void SetFieldText(FieldId field, const std::string& text) override {
    SetWindowTextW(Edit(field), Wide(text).c_str());
  }
  void ShowMessage(const std::string& text) override { notices_.message(window_.Handle(), Wide(text)); }

 private:
  HWND Edit(FieldId field) const { return window_.Control(form::EditFor(field).name); }
  const ConverterWindow& window_;
  const Notices& notices_;
};

// The edits' key filter: a character the filter drops never reaches the edit,
// and neither does a Ctrl+letter key, which the edit may act on when it is
// pressed rather than on its character (Ctrl+A selects all that way): the
// control characters of those keys are dropped, so the keys do nothing.
LRESULT CALLBACK FilteredEdit(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  if (message == WM_KEYDOWN && w >= 'A' && w <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    return 0;
  }
  if (message == WM_CHAR) {
    const auto* window = reinterpret_cast<const ConverterWindow*>(data);
    if (!form::IsAcceptedCharacter(char32_t(w), form::SeparatorCharacter(window->Separator()))) return 0;
  }
  return DefSubclassProc(edit, message, w, l);
}

}  // namespace

ConverterWindow::ConverterWindow(HINSTANCE instance, Notices notices)
    : instance_(instance), notices_(std::move(notices)), separator_(RegionalDecimalSeparator()) {
  static const bool registered = [instance] {
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = &Procedure;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window.lpszClassName = kWindowClass;
    return RegisterClassExW(&window) != 0;
  }();
  (void)registered;
  window_ = CreateWindowExW(kWindowExStyle, kWindowClass, Wide(form::kTitle).c_str(), kWindowStyle, 0, 0, 0, 0, nullptr,
                            nullptr, instance, this);
  dpi_ = GetDpiForWindow(window_);
  highContrast_ = SystemHighContrast();
  MakeControls();
  SizeFrame();
  // The link's tooltip waits until the window has been drawn once: nothing
  // needs it before the pointer rests on the link.
  SetTimer(window_, kMakeTooltipTimer, 0, nullptr);
  // Centred on the primary screen, the whole screen, not clamped below 0.
  RECT frame;
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  focus_ = Control(form::EditsInTabOrder().front()->name);
}

ConverterWindow::~ConverterWindow() {
  if (IsWindow(window_)) DestroyWindow(window_);
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

bool SystemHighContrast() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void ConverterWindow::FollowContrast(bool highContrast) {
  highContrast_ = highContrast;
  for (const form::Control& control : form::Controls()) {
    if (control.kind == form::Kind::SpeedButton) SendMessageW(Control(control.name), kFollowContrast, highContrast, 0);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

HWND ConverterWindow::Control(const char* name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// The controls in the order they are made, which is their order among the
// siblings: screen readers name an edit by the label just before it, and Tab
// follows the same order. So the edits come last, in their tab order, each
// right after its label; the rest keep the description's order (the labels
// and the edits overlap nothing, so the drawing order does not show).
std::vector<const form::Control*> SiblingOrder() {
  std::vector<const form::Control*> order, edits;
  for (const form::Control& control : form::Controls()) {
    if (control.tabOrder >= 0) {
      edits.push_back(&control);
    } else if (!*control.labels) {
      order.push_back(&control);
    }
  }
  std::sort(edits.begin(), edits.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  for (const form::Control* edit : edits) {
    for (const form::Control& label : form::Controls()) {
      if (std::string_view(label.labels) == edit->name) order.push_back(&label);
    }
    order.push_back(edit);
  }
  return order;
}

void ConverterWindow::MakeControls() {
  const auto controls = form::Controls();
  for (const form::Control* control : SiblingOrder()) {
    const std::wstring caption = Wide(form::CaptionOf(*control));
    const RECT place = PlaceAt(*control, dpi_);
    const int left = place.left, top = place.top;
    const int width = place.right - place.left, height = place.bottom - place.top;
    const HMENU id = HMENU(INT_PTR(kFirstId + (control - controls.data())));
    HWND made = nullptr;
    switch (control->kind) {
      case form::Kind::SpeedButton:
        made = CreateWindowExW(0, L"BUTTON", Wide(form::AccessibleName(*control)).c_str(),
                               WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, left, top, width, height, window_, id, instance_,
                               nullptr);
        MakeSpeedButton(made, *control->glyph, caption, highContrast_);
        break;
      case form::Kind::Label:
        // Fixed size: a text longer than its box is cut off, never wrapped.
        made = CreateWindowExW(0, L"STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                               left, top, width, height, window_, id, instance_, nullptr);
        break;
      case form::Kind::Link:
      case form::Kind::Picture:
        // Drawn by the window (WM_DRAWITEM); a click comes as STN_CLICKED.
        made = CreateWindowExW(0, L"STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, left,
                               top, width, height, window_, id, instance_, nullptr);
        break;
      case form::Kind::Edit:
        made = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, left,
                               top, width, height, window_, id, instance_, nullptr);
        // The largest limit the edit takes (its default is 30,000
        // characters): a paste is never cut.
        SendMessageW(made, EM_SETLIMITTEXT, 0, 0);
        SetWindowSubclass(made, &FilteredEdit, 0, DWORD_PTR(this));
        notices_.describe(made, Wide(form::AccessibleName(*control)), Wide(form::AccessibleDescription(*control)));
        break;
    }
    SendMessageW(made, WM_SETFONT, WPARAM(FontFor(control->font.value_or(form::kWindowFont))), FALSE);
    controls_[control->name] = made;
  }
}

void ConverterWindow::MakeTooltip() {
  // After the pointer has rested on the link, for a while at most.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                             0, window_, nullptr, instance_, nullptr);
  std::wstring tooltip = Wide(form::LinkTooltip());
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = UINT_PTR(Control(form::TheOne(form::Kind::Link).name));
  tool.lpszText = tooltip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, form::kTooltipPauseMs);
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, form::kTooltipShowMs);
}

HFONT ConverterWindow::FontFor(const form::Font& font, bool underline) {
  const std::pair<int, int> key{int(font.face) * 2 + (underline ? 1 : 0), font.pixels};
  HFONT& made = fonts_[key];
  if (!made) {
    made = CreateFontW(-Scaled(font.pixels, dpi_), 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, Family(font.face));
  }
  return made;
}

void ConverterWindow::SizeFrame() {
  // The frame is drawn at the density the window is on now.
  RECT client{0, 0, Scaled(form::kClientWidth, dpi_), Scaled(form::kClientHeight, dpi_)};
  AdjustWindowRectExForDpi(&client, kWindowStyle, FALSE, kWindowExStyle, GetDpiForWindow(window_));
  SetWindowPos(window_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ConverterWindow::Layout(UINT dpi) {
  if (dpi != dpi_) {
    for (const auto& [key, font] : fonts_) DeleteObject(font);
    fonts_.clear();
    dpi_ = dpi;
  }
  SizeFrame();
  for (const form::Control& control : form::Controls()) {
    HWND made = Control(control.name);
    const RECT place = PlaceAt(control, dpi);
    SetWindowPos(made, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(made, WM_SETFONT, WPARAM(FontFor(control.font.value_or(form::kWindowFont))), TRUE);
  }
}

bool ConverterWindow::TakeKey(MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0 &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    SpeedButton3Click();
    return true;
  }
  return IsDialogMessageW(window_, &message) != FALSE;
}

void ConverterWindow::SpeedButton3Click() {
  EditFields fields(*this, notices_);
  const form::ConversionRun run = form::RunConversionCommand(fields, separator_);
  if (run.errorBox) notices_.error(window_, Wide(*run.errorBox));
  // The keyboard stays in its field; screen readers hear what the run wrote.
  if (!run.notification.empty()) notices_.announce(window_, Wide(run.notification));
}

void ConverterWindow::SpeedButton4Click() {
  for (const form::Control* edit : form::EditsInTabOrder()) SetWindowTextW(Control(edit->name), L"");
}

void ConverterWindow::labloginClick() {
  // Only the address is handed over; what the shell makes of it, and whether
  // it succeeds, is its own business.
  // The shell is loaded at the first click, from the system folder alone:
  // nothing else needs it, and loading it with the program costs a tenth of
  // the start-up (bench/windows_startup.sh).
  using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  static const auto shellExecute = [] {
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shell
               ? reinterpret_cast<ShellExecuteFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")))
               : nullptr;
  }();
  if (shellExecute) shellExecute(window_, nullptr, Wide(form::SiteAddress()).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ConverterWindow::DrawLink(const DRAWITEMSTRUCT& item) {
  DrawLinkText(item, TextOf(item.hwndItem), FontFor(form::kLinkFont, true), highContrast_, dpi_);
}

LRESULT CALLBACK ConverterWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ConverterWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
  }
  auto* self = reinterpret_cast<ConverterWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT ConverterWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND: {
      const int index = LOWORD(w) - kFirstId;
      const auto controls = form::Controls();
      if (index < 0 || index >= int(controls.size())) return 0;  // IDOK, IDCANCEL: Enter and Escape do nothing
      // A click on a button, or on a picture or the link; each control runs
      // the command the description gives it.
      const WORD code = HIWORD(w);
      if (code != BN_CLICKED && code != STN_CLICKED) return 0;
      switch (controls[size_t(index)].command) {
        case form::Command::Convert: SpeedButton3Click(); break;
        case form::Command::Clear: SpeedButton4Click(); break;
        case form::Command::OpenSite: labloginClick(); break;
        case form::Command::None: break;
      }
      return 0;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item.hwndItem == Control(form::TheOne(form::Kind::Link).name)) DrawLink(item);
      if (item.hwndItem == Control(form::TheOne(form::Kind::Picture).name)) DrawLogo(item.hDC, dpi_);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      SetBkMode(HDC(w), TRANSPARENT);
      SetTextColor(HDC(w), GetSysColor(COLOR_WINDOWTEXT));
      return LRESULT(GetSysColorBrush(COLOR_WINDOW));
    case WM_SETCURSOR:
      if (HWND(w) == Control(form::TheOne(form::Kind::Link).name)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // The keyboard goes back where it was: into Edt_M_MtoW at first, into
      // the edit it was in after a box.
      if (LOWORD(w) == WA_INACTIVE) {
        if (HWND now = GetFocus(); now && IsChild(window_, now)) focus_ = now;
      } else if (focus_) {
        SetFocus(focus_);
      }
      return 0;
    case WM_SETTINGCHANGE:
      if (l && std::wstring_view(reinterpret_cast<const wchar_t*>(l)) == L"intl") {
        separator_ = RegionalDecimalSeparator();
      }
      if (w == SPI_SETHIGHCONTRAST) FollowContrast(SystemHighContrast());
      break;
    case WM_SYSCOLORCHANGE: FollowContrast(SystemHighContrast()); break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      Layout(HIWORD(w));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_TIMER:
      if (w != kMakeTooltipTimer) break;
      KillTimer(window_, kMakeTooltipTimer);
      if (!tooltip_) MakeTooltip();
      return 0;
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace velmora::win32
