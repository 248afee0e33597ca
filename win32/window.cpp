#include "window.h"

#include <commctrl.h>
#include <oleauto.h>
#include <unknwn.h>
#include <windowsx.h>
// The annotation service's identifiers, defined here (oleacc itself is
// loaded at run time).
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "box_text.h"
#include "conversion_command.h"
#include "embedded_image.h"
#include "glyph_shapes.h"

namespace velmora::win32 {

namespace {

namespace logo {
#include "logo_pixels.inc"
}  // namespace logo

constexpr wchar_t kWindowClass[] = L"VelmoraWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// A dialog frame, which also keeps an icon out of the title bar.
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The description's pixels are at 96 dots per inch.
constexpr UINT kDescriptionDpi = 96;
// Sent to each speed button when the window's colours change: WPARAM true
// under a high-contrast scheme.
constexpr UINT kFollowContrast = WM_APP + 1;
// Fires once the window has been drawn (a timer comes after painting).
constexpr UINT_PTR kMakeHintTimer = 1;

// The first control's identifier; the others follow in the description's order.
constexpr int kFirstId = 100;

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, int(dpi), int(kDescriptionDpi)); }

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

// Under a high-contrast scheme the user's own colours replace the window's:
// the glyphs in the text colour, the link in the colour of hot-tracked
// items, as the platform's controls draw them.
COLORREF GlyphInk(form::Glyph glyph, bool highContrast) {
  if (highContrast) return GetSysColor(COLOR_WINDOWTEXT);
  const form::Rgb ink = form::GlyphInk(glyph);
  return RGB(ink.red, ink.green, ink.blue);
}
COLORREF LinkInk(bool highContrast) {
  if (highContrast) return GetSysColor(COLOR_HOTLIGHT);
  return RGB(form::kLinkInk.red, form::kLinkInk.green, form::kLinkInk.blue);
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
  void SetFieldText(FieldId field, const std::string& text) override { SetWindowTextW(Edit(field), Wide(text).c_str()); }
  void ShowMessage(const std::string& text) override { notices_.message(window_.Handle(), Wide(text)); }

 private:
  HWND Edit(FieldId field) const { return window_.Control(form::EditFor(field).name); }
  const ConverterWindow& window_;
  const Notices& notices_;
};

// UI Automation's notification kinds and processing (Windows 10 1709 on):
// a finished action, and only the latest of those still waiting is read.
constexpr int kActionCompleted = 2;
constexpr int kImportantMostRecent = 1;

// Tells screen readers `text` as a notification of `window`. The automation
// library is loaded from the system folder at the first one; where the
// platform has no notifications (before Windows 10 1709, or wine), nothing
// is said.
void NotifyScreenReaders(HWND window, const std::wstring& text) {
  using HostProvider = HRESULT(WINAPI*)(HWND, IUnknown**);
  using Raise = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
  using AllocString = BSTR(WINAPI*)(const OLECHAR*);
  using FreeString = void(WINAPI*)(BSTR);
  struct Automation {
    HostProvider host = nullptr;
    Raise raise = nullptr;
    AllocString alloc = nullptr;
    FreeString free = nullptr;
  };
  static const Automation automation = [] {
    Automation found;
    HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE strings = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!core || !strings) return found;
    auto function = [](HMODULE module, const char* name) {
      return reinterpret_cast<void*>(GetProcAddress(module, name));
    };
    found.host = reinterpret_cast<HostProvider>(function(core, "UiaHostProviderFromHwnd"));
    found.raise = reinterpret_cast<Raise>(function(core, "UiaRaiseNotificationEvent"));
    found.alloc = reinterpret_cast<AllocString>(function(strings, "SysAllocString"));
    found.free = reinterpret_cast<FreeString>(function(strings, "SysFreeString"));
    return found;
  }();
  if (!automation.host || !automation.raise || !automation.alloc || !automation.free) return;
  IUnknown* provider = nullptr;
  if (FAILED(automation.host(window, &provider)) || !provider) return;
  BSTR said = automation.alloc(text.c_str()), activity = automation.alloc(L"Velmora.Conversion");
  if (said && activity) automation.raise(provider, kActionCompleted, kImportantMostRecent, said, activity);
  automation.free(said);
  automation.free(activity);
  provider->Release();
}

// Screen readers name an edit by the label before it, which makes two
// "Dbm:" and two "Dbw:"; each edit is given its own name and description
// through the platform's annotation of its window (oleacc's property
// service, loaded from the system folder with COM at the first edit). Where
// the service is missing, the edits keep their labels' names.
void AnnotateForScreenReaders(HWND control, const std::wstring& name, const std::wstring& description) {
  using InitializeFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
  using CreateFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
  // Kept for the program's life: the annotations live as long as the
  // service that made them.
  static IAccPropServices* const services = []() -> IAccPropServices* {
    HMODULE com = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!com) return nullptr;
    auto initialize = reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(com, "CoInitializeEx")));
    auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(com, "CoCreateInstance")));
    if (!initialize || !create) return nullptr;
    // The window's thread is a single-threaded apartment; one set up
    // otherwise already serves as well.
    if (const HRESULT started = initialize(nullptr, COINIT_APARTMENTTHREADED);
        FAILED(started) && started != RPC_E_CHANGED_MODE) {
      return nullptr;
    }
    IAccPropServices* made = nullptr;
    if (FAILED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                      reinterpret_cast<void**>(&made)))) {
      return nullptr;
    }
    return made;
  }();
  if (!services) return;
  services->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
  services->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION, description.c_str());
}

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
    case WM_GETFONT:
      return LRESULT(state->font);
    case kFollowContrast:
      state->highContrast = w != 0;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintSpeedButton(button, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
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
    case BM_CLICK:
      click();
      return 0;
    default:
      break;
  }
  return DefSubclassProc(button, message, w, l);
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

namespace {

// Text measured in the platform's message-box font at a density.
class MessageFont {
 public:
  explicit MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    old_ = SelectObject(dc_, font_);
  }
  ~MessageFont() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;
  int Width(std::wstring_view text) const {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size);
    return int(size.cx);
  }

 private:
  HDC dc_ = CreateCompatibleDC(nullptr);
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

int MessageFontWidth(std::wstring_view text, UINT dpi) { return MessageFont(dpi).Width(text); }

std::wstring ShownInABox(const std::wstring& text, UINT dpi, int workWidth) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W API's text is UTF-16");
  const std::u16string shown =
      form::ShownMessage(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
  const MessageFont font(dpi);
  auto width = [&font](std::u16string_view part) {
    return font.Width(std::wstring_view(reinterpret_cast<const wchar_t*>(part.data()), part.size()));
  };
  const std::u16string broken = form::BrokenToWidth(shown, width, workWidth / 2, u"\n");
  return std::wstring(reinterpret_cast<const wchar_t*>(broken.data()), broken.size());
}

Notices PlatformNotices() {
  const std::wstring title = Wide(form::kTitle);
  auto box = [title](UINT icon) {
    return [title, icon](HWND owner, const std::wstring& text) {
      // On the screen the box opens on, at its density.
      MONITORINFO screen{};
      screen.cbSize = sizeof screen;
      GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &screen);
      const UINT dpi = owner ? GetDpiForWindow(owner) : GetDpiForSystem();
      const std::wstring shown = ShownInABox(text, dpi, screen.rcWork.right - screen.rcWork.left);
      MessageBoxW(owner, shown.c_str(), title.c_str(), MB_OK | icon);
    };
  };
  return {box(0), box(MB_ICONERROR), &NotifyScreenReaders, &AnnotateForScreenReaders};
}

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
  window_ = CreateWindowExW(kWindowExStyle, kWindowClass, Wide(form::kTitle).c_str(), kWindowStyle, 0, 0, 0, 0,
                            nullptr, nullptr, instance, this);
  dpi_ = GetDpiForWindow(window_);
  highContrast_ = SystemHighContrast();
  MakeControls();
  SizeFrame();
  // The link's hint waits until the window has been drawn once: nothing
  // needs it before the pointer rests on the link.
  SetTimer(window_, kMakeHintTimer, 0, nullptr);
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
        SetWindowSubclass(made, &SpeedButtonProcedure, 0, DWORD_PTR(new SpeedButtonState{*control->glyph, caption}));
        SendMessageW(made, kFollowContrast, highContrast_, 0);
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

void ConverterWindow::MakeHint() {
  // After the pointer has rested on the link, for a while at most.
  hint_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                          0, window_, nullptr, instance_, nullptr);
  std::wstring hint = Wide(form::LinkHint());
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = UINT_PTR(Control(form::TheOne(form::Kind::Link).name));
  tool.lpszText = hint.data();
  SendMessageW(hint_, TTM_ADDTOOLW, 0, LPARAM(&tool));
  SendMessageW(hint_, TTM_SETDELAYTIME, TTDT_INITIAL, form::kHintPauseMs);
  SendMessageW(hint_, TTM_SETDELAYTIME, TTDT_AUTOPOP, form::kHintShowMs);
}

HFONT ConverterWindow::FontFor(const form::Font& font, bool underline) {
  const std::pair<int, int> key{int(font.face) * 2 + (underline ? 1 : 0), font.pixels};
  HFONT& made = fonts_[key];
  if (!made) {
    made = CreateFontW(-Scaled(font.pixels, dpi_), 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                       Family(font.face));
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
  if (!run.news.empty()) notices_.announce(window_, Wide(run.news));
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
    return shell ? reinterpret_cast<ShellExecuteFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")))
                 : nullptr;
  }();
  if (shellExecute) shellExecute(window_, nullptr, Wide(form::SiteAddress()).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ConverterWindow::DrawLink(const DRAWITEMSTRUCT& item) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  const std::wstring text = TextOf(item.hwndItem);
  HGDIOBJ old = SelectObject(item.hDC, FontFor(form::kLinkFont, true));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, LinkInk(highContrast_));
  const int margin = Scaled(form::kLinkMargin, dpi_);
  TextOutW(item.hDC, item.rcItem.left + margin, item.rcItem.top + margin, text.c_str(), int(text.size()));
  SelectObject(item.hDC, old);
}

void ConverterWindow::DrawLogo(const DRAWITEMSTRUCT& item) {
  // At its natural size for the window's density.
  const double ratio = double(dpi_) / kDescriptionDpi;
  const EmbeddedImage* best = &PictureForRatio(logo::kPictures, ratio);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = best->width;
  info.bmiHeader.biHeight = -best->height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int width = int(std::lround(best->width * ratio / best->madeFor));
  const int height = int(std::lround(best->height * ratio / best->madeFor));
  SetStretchBltMode(item.hDC, HALFTONE);
  StretchDIBits(item.hDC, 0, 0, width, height, 0, 0, best->width, best->height, best->pixels, &info, DIB_RGB_COLORS,
                SRCCOPY);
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
      if (item.hwndItem == Control(form::TheOne(form::Kind::Picture).name)) DrawLogo(item);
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
    case WM_SYSCOLORCHANGE:
      FollowContrast(SystemHighContrast());
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      Layout(HIWORD(w));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_TIMER:
      if (w != kMakeHintTimer) break;
      KillTimer(window_, kMakeHintTimer);
      if (!hint_) MakeHint();
      return 0;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace velmora::win32
