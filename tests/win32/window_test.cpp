// The converter window on Windows' own controls: every control at its place
// at 96 and 144 dots per inch and the edits' borders drawn there, the logo
// pixel for pixel at 100, 150 and 200 %, the key filter, the conversions
// through the buttons and Ctrl+Return with their boxes and notifications (recorded,
// never shown), the platform's boxes themselves, the link's tooltip, the clear
// command, the colours under a high-contrast scheme, a change of the
// regional separator and of the screen's density, and the keyboard staying
// in its edit.
#include "window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "embedded_image.h"
#include "fpu.h"

namespace velmora::win32 {
namespace {

// One window for each test suite (making and ending a window costs wine
// seconds without a window manager), reset before each test.
class Win32Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    fpu::Initialise(fpu::kArithmeticMode);
    Notices notices{[](HWND, const std::wstring& text) { messages.push_back(Utf8(text)); },
                    [](HWND, const std::wstring& text) { errors.push_back(Utf8(text)); },
                    [](HWND, const std::wstring& text) { announced.push_back(Utf8(text)); },
                    [](HWND control, const std::wstring& name, const std::wstring& description) {
                      described[control] = {Utf8(name), Utf8(description)};
                    }};
    window = new ConverterWindow(GetModuleHandleW(nullptr), notices);
    ShowWindow(window->Handle(), SW_SHOW);
    SetForegroundWindow(window->Handle());
    Pump();
    firstFocus = GetFocus();
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
    Pump();
  }
  void SetUp() override {
    window->Layout(96);
    window->SpeedButton4Click();
    SetFocus(window->Control("Edt_M_MtoW"));
    messages.clear();
    errors.clear();
    announced.clear();
  }
  // Delivers what is queued, as the program's loop does.
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      if (window && window->TakeKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  static std::string Text(const char* name) {
    HWND control = window->Control(name);
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return Utf8(text);
  }
  static void SetText(const char* name, const std::string& text) {
    SetWindowTextW(window->Control(name), Wide(text).c_str());
  }

  static inline ConverterWindow* window = nullptr;
  static inline HWND firstFocus = nullptr;  // where the keyboard was once the window was shown
  static inline std::vector<std::string> messages, errors, announced;
  // What screen readers are told to call each control, and say of it.
  static inline std::map<HWND, std::pair<std::string, std::string>> described;
};

// The pixels of `area` of the window's client area as drawn, as RGB().
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

Picture Grab(const ConverterWindow& window, RECT area) {
  Picture picture{area.right - area.left, area.bottom - area.top, {}};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC window_dc = GetDC(window.Handle());
  HDC copy = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, picture.width, picture.height, window_dc, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto* dib = static_cast<const DWORD*>(bits);  // 0x00RRGGBB
  for (int i = 0; i < picture.width * picture.height; ++i) {
    picture.pixels.push_back(RGB((dib[i] >> 16) & 0xFF, (dib[i] >> 8) & 0xFF, dib[i] & 0xFF));
  }
  SelectObject(copy, old);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(window.Handle(), window_dc);
  return picture;
}

RECT PlaceOf(const ConverterWindow& window, const char* control) {
  RECT area;
  GetWindowRect(window.Control(control), &area);
  MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

// How many pixels of `control`, as drawn on the window, are exactly `colour`.
int PixelsOf(const ConverterWindow& window, const char* control, COLORREF colour) {
  const Picture picture = Grab(window, PlaceOf(window, control));
  return int(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

class ControlsAt : public Win32Window, public ::testing::WithParamInterface<UINT> {};

TEST_P(ControlsAt, TheirPlacesScaledByTheDpi) {
  const UINT dpi = GetParam();
  window->Layout(dpi);
  auto scaled = [dpi](int pixels) { return MulDiv(pixels, int(dpi), 96); };
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, scaled(form::kClientWidth));
  EXPECT_EQ(client.bottom, scaled(form::kClientHeight));
  for (const form::Control& c : form::Controls()) {
    RECT r;
    GetWindowRect(window->Control(c.name), &r);
    MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, scaled(c.rect.left)) << c.name;
    EXPECT_EQ(r.top, scaled(c.rect.top)) << c.name;
    EXPECT_EQ(r.right - r.left, scaled(c.rect.width)) << c.name;
    EXPECT_EQ(r.bottom - r.top, scaled(c.rect.height)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlsAt, ::testing::Values(96u, 144u),
                         [](const auto& info) { return std::to_string(info.param); });

// What the screen shows, not only where the controls are: each edit's
// one-pixel border is drawn exactly on the edge of its rectangle from the
// description, with the window's background just outside it.
TEST_P(ControlsAt, EditsDrawTheirBorderOnTheirRectangle) {
  const UINT dpi = GetParam();
  window->Layout(dpi);
  RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  auto scaled = [dpi](int pixels) { return MulDiv(pixels, int(dpi), 96); };
  for (const char* name : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) {
    const form::Rect r = form::ControlNamed(name).rect;
    const RECT edit{scaled(r.left), scaled(r.top), scaled(r.left) + scaled(r.width), scaled(r.top) + scaled(r.height)};
    const Picture picture = Grab(*window, RECT{edit.left - 1, edit.top - 1, edit.right + 1, edit.bottom + 1});
    int border = 0, background = 0, ring = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const int fromEdge = std::min({x, y, picture.width - 1 - x, picture.height - 1 - y});
        if (fromEdge == 0) background += picture.At(x, y) == GetSysColor(COLOR_WINDOW);
        if (fromEdge == 1) border += picture.At(x, y) == GetSysColor(COLOR_WINDOWFRAME);
        if (fromEdge == 1) ++ring;
      }
    }
    EXPECT_EQ(border, ring) << name << " at " << dpi << " dpi";
    EXPECT_EQ(background, 2 * (picture.width + picture.height) - 4) << name << " at " << dpi << " dpi";
  }
}

namespace logo {
#include "logo_pixels.inc"
}  // namespace logo

class LogoAt : public Win32Window, public ::testing::WithParamInterface<UINT> {};

// At 100, 150 and 200 % the logo is the picture made for that density, pixel
// for pixel, never a scaled one.
TEST_P(LogoAt, ItsDensitysPicturePixelForPixel) {
  const UINT dpi = GetParam();
  window->Layout(dpi);
  RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const double ratio = dpi / 96.0;
  const auto* picture = std::find_if(std::begin(logo::kPictures), std::end(logo::kPictures),
                                     [&](const EmbeddedImage& p) { return p.pixelRatio == ratio; });
  ASSERT_NE(picture, std::end(logo::kPictures));
  RECT place = PlaceOf(*window, "Image1");
  place.right = place.left + picture->width;
  place.bottom = place.top + picture->height;
  const Picture drawn = Grab(*window, place);
  int differing = 0;
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const std::uint32_t argb = picture->pixels[y * picture->width + x];
      differing += drawn.At(x, y) != RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
  }
  EXPECT_EQ(differing, 0) << "at " << dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Dpi, LogoAt, ::testing::Values(96u, 144u, 192u),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

TEST_F(Win32Window, ACaptionedFixedDialogWithoutIcon) {
  wchar_t title[32] = {};
  GetWindowTextW(window->Handle(), title, 32);
  EXPECT_EQ(Utf8(title), "Velmora");
  const LONG_PTR style = GetWindowLongPtrW(window->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongPtrW(window->Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
}

struct Typed {
  const char* name;
  std::string before;
  wchar_t character;
  std::string after;
};

class KeyFilter : public Win32Window, public ::testing::WithParamInterface<Typed> {};

TEST_P(KeyFilter, OnlyBackspaceSignsAndDigitsReachTheEdit) {
  for (const char* edit : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) {
    HWND control = window->Control(edit);
    SetText(edit, GetParam().before);
    SendMessageW(control, EM_SETSEL, GetParam().before.size(), GetParam().before.size());
    SendMessageW(control, WM_CHAR, GetParam().character, 1);
    EXPECT_EQ(Text(edit), GetParam().after) << edit;
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, KeyFilter,
                         ::testing::Values(Typed{"Digit", "1", L'7', "17"}, Typed{"Minus", "", L'-', "-"},
                                           Typed{"Point", "1", L'.', "1."}, Typed{"Backspace", "12", L'\b', "1"},
                                           Typed{"Letter", "1", L'a', "1"}, Typed{"Exponent", "1", L'e', "1"},
                                           Typed{"Space", "1", L' ', "1"}, Typed{"Plus", "1", L'+', "1"},
                                           Typed{"Enter", "1", L'\r', "1"}, Typed{"Escape", "1", 27, "1"},
                                           Typed{"CtrlV", "1", 22, "1"}, Typed{"CtrlA", "1", 1, "1"},
                                           Typed{"CtrlBackspace", "1", 127, "1"},
                                           Typed{"FullWidthDigit", "1", L'\uFF17', "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Way { ConvertButton, UpperArrow, LowerArrow, CtrlReturn };

struct Conversion {
  const char* name;
  std::string dbm, watts;
  Way way;
  std::string wattResult, dbmResult;
  std::vector<std::string> messages, errors;
  // What screen readers are told: each field the run wrote, with its text.
  std::vector<std::string> announced;
};

class Conversions : public Win32Window, public ::testing::WithParamInterface<Conversion> {};

TEST_P(Conversions, WriteTheResultsOrTellTheUser) {
  const Conversion& c = GetParam();
  SetText("Edt_M_MtoW", c.dbm);
  SetText("Edt_W_WtoM", c.watts);
  switch (c.way) {
    case Way::ConvertButton: SendMessageW(window->Control("SpeedButton3"), BM_CLICK, 0, 0); break;
    case Way::UpperArrow: SendMessageW(window->Control("SpeedButton1"), BM_CLICK, 0, 0); break;
    case Way::LowerArrow: SendMessageW(window->Control("SpeedButton2"), BM_CLICK, 0, 0); break;
    case Way::CtrlReturn: {
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_CONTROL] = 0x80;
      SetKeyboardState(keys);
      MSG key{};
      key.hwnd = window->Control("Edt_W_WtoM");
      key.message = WM_KEYDOWN;
      key.wParam = VK_RETURN;
      key.lParam = 1;
      EXPECT_TRUE(window->TakeKey(key));
      keys[VK_CONTROL] = 0;
      SetKeyboardState(keys);
      break;
    }
  }
  EXPECT_EQ(Text("Edt_W_MtoW"), c.wattResult);
  EXPECT_EQ(Text("Edt_M_WtoM"), c.dbmResult);
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(announced, c.announced);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Conversions,
    ::testing::Values(Conversion{"DbmByTheConvertButton",
                                 "37",
                                 "",
                                 Way::ConvertButton,
                                 "5.01187233627272",
                                 "",
                                 {},
                                 {},
                                 {"Dbw 结果 5.01187233627272"}},
                      Conversion{"WattsByTheUpperArrow",
                                 "",
                                 "5",
                                 Way::UpperArrow,
                                 "",
                                 "36.9897000433602",
                                 {},
                                 {},
                                 {"Dbm 结果 36.9897000433602"}},
                      Conversion{"BothByTheLowerArrow",
                                 "37",
                                 "5",
                                 Way::LowerArrow,
                                 "5.01187233627272",
                                 "36.9897000433602",
                                 {},
                                 {},
                                 {"Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602"}},
                      Conversion{"BothByCtrlReturn",
                                 "37",
                                 "5",
                                 Way::CtrlReturn,
                                 "5.01187233627272",
                                 "36.9897000433602",
                                 {},
                                 {},
                                 {"Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602"}},
                      Conversion{
                          "NothingToConvert", "", "", Way::ConvertButton, "", "", {"请输入需要转换的数值"}, {}, {}},
                      // The clamped input is news too; the message itself is the box's.
                      Conversion{"DbmAboveTheRange",
                                 "10000",
                                 "",
                                 Way::ConvertButton,
                                 "",
                                 "",
                                 {"Dbm最大允许输入的数值为9999"},
                                 {},
                                 {"Dbm 输入 9999"}},
                      Conversion{"DbmBelowTheRange",
                                 "-10000",
                                 "",
                                 Way::ConvertButton,
                                 "",
                                 "",
                                 {"Dbm最小允许输入的数值为-9999"},
                                 {},
                                 {"Dbm 输入 -9999"}},
                      Conversion{"NegativeWatts", "", "-1", Way::ConvertButton, "", "", {"Dbw 不能为负数"}, {}, {}},
                      Conversion{"AResultThenTheErrorBox",
                                 "37",
                                 "0",
                                 Way::ConvertButton,
                                 "5.01187233627272",
                                 "",
                                 {},
                                 {"Floating point division by zero."},
                                 {"Dbw 结果 5.01187233627272"}},
                      Conversion{"NotANumber",
                                 "1-2.3",
                                 "",
                                 Way::ConvertButton,
                                 "",
                                 "",
                                 {},
                                 {"'1-2.3' is not a valid floating point value."},
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Named {
  const char* control;
  const char* name;
};

class SpeedButtons : public Win32Window, public ::testing::WithParamInterface<Named> {};

// The platform's screen-reader proxy gives a button window its push-button
// role and names it by its window text. (Wine's proxy does not answer here,
// so the test reads what the proxy reads.)
TEST_P(SpeedButtons, ArePushButtonsNamedInChineseForScreenReaders) {
  HWND button = window->Control(GetParam().control);
  wchar_t kind[16] = {};
  GetClassNameW(button, kind, 16);
  EXPECT_EQ(std::wstring(kind), L"Button");
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(Text(GetParam().control), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, SpeedButtons,
                         ::testing::Values(Named{"SpeedButton1", "转换（上行箭头）"},
                                           Named{"SpeedButton2", "转换（下行箭头）"}, Named{"SpeedButton3", "转换"},
                                           Named{"SpeedButton4", "清除"}),
                         [](const auto& info) { return std::string(info.param.control); });

// Each edit is given its own name and description for screen readers: the
// labels before them would name two "Dbm:" and two "Dbw:".
TEST_F(Win32Window, EachEditIsNamedAndDescribedApart) {
  const std::map<HWND, std::pair<std::string, std::string>> want = {
      {window->Control("Edt_M_MtoW"), {"Dbm 输入", "要换算为瓦特的 Dbm 数值"}},
      {window->Control("Edt_W_MtoW"), {"Dbw 结果", "由 Dbm 换算得到的功率，单位为瓦特"}},
      {window->Control("Edt_W_WtoM"), {"Dbw 输入", "要换算为 Dbm 的功率，单位为瓦特"}},
      {window->Control("Edt_M_WtoM"), {"Dbm 结果", "由瓦特换算得到的 Dbm 数值"}}};
  EXPECT_EQ(described, want);
}

// The platform's annotation service takes the names where it is (wine's is
// a stub that keeps nothing), and an edit is no worse off where it is not.
TEST_F(Win32Window, ThePlatformsAnnotationTakesTheNames) {
  HWND edit = window->Control("Edt_W_WtoM");
  PlatformNotices().describe(edit, L"Dbw 输入", L"要换算为 Dbm 的功率，单位为瓦特");
  PlatformNotices().describe(edit, L"Dbw 输入", L"要换算为 Dbm 的功率，单位为瓦特");
  EXPECT_TRUE(IsWindow(edit));
}

// A paste is never cut: the edits take the most the platform allows, far
// beyond a single-line edit's default of 30,000 characters.
TEST_F(Win32Window, EditsTakeAPasteWhole) {
  constexpr size_t kPasted = 40000;
  for (const char* name : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) {
    EXPECT_GE(SendMessageW(window->Control(name), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << name;
  }
  HWND edit = window->Control("Edt_W_WtoM");
  const std::wstring pasted(kPasted, L'7');
  ASSERT_TRUE(OpenClipboard(window->Handle()));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::copy(pasted.c_str(), pasted.c_str() + pasted.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextLengthW(edit), int(kPasted));
}

// Screen readers name an edit by the label just before it; Tab goes through
// the edits in their order and wraps around.
TEST_F(Win32Window, EachEditFollowsItsLabelAndTabWraps) {
  const Named order[] = {
      {"Edt_M_MtoW", "Label1"}, {"Edt_W_MtoW", "Label4"}, {"Edt_W_WtoM", "Label2"}, {"Edt_M_WtoM", "Label3"}};
  for (size_t i = 0; i < std::size(order); ++i) {
    HWND edit = window->Control(order[i].control);
    EXPECT_EQ(GetWindow(edit, GW_HWNDPREV), window->Control(order[i].name)) << order[i].control;
    const char* next = order[(i + 1) % std::size(order)].control;
    EXPECT_EQ(GetNextDlgTabItem(window->Handle(), edit, FALSE), window->Control(next)) << order[i].control;
  }
}

// A change of the regional decimal separator reaches the window with
// WM_SETTINGCHANGE ("intl"): the key filter takes the new separator, and the
// conversion reads and writes it. The user's "." comes back afterwards.
TEST_F(Win32Window, FollowsTheRegionalSeparator) {
  wchar_t saved[8] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8), 0);
  auto settingChanged = [] { SendMessageW(window->Handle(), WM_SETTINGCHANGE, 0, LPARAM(L"intl")); };
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  settingChanged();
  EXPECT_EQ(window->Separator().Text(), ",");
  HWND dbm = window->Control("Edt_M_MtoW");
  for (wchar_t typed : std::wstring(L"37,5")) SendMessageW(dbm, WM_CHAR, typed, 1);
  window->SpeedButton3Click();
  const std::string dbmText = Text("Edt_M_MtoW"), watts = Text("Edt_W_MtoW");
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
  settingChanged();
  EXPECT_EQ(dbmText, "37,5");
  EXPECT_EQ(watts, "5,62341325190349");
  EXPECT_EQ(window->Separator().Text(), Utf8(saved));
}

// Moved to a screen of another density, the window takes the size the
// system suggests for it, with its controls and fonts scaled.
TEST_F(Win32Window, FollowsAMoveToAnotherDensity) {
  RECT suggested{40, 30, 40 + 800, 30 + 400};
  SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
  RECT client, frame;
  GetClientRect(window->Handle(), &client);
  GetWindowRect(window->Handle(), &frame);
  EXPECT_EQ(client.right, 737);
  EXPECT_EQ(client.bottom, 330);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  RECT edit = PlaceOf(*window, "Edt_M_WtoM");
  EXPECT_EQ(edit.left, MulDiv(323, 144, 96));
  EXPECT_EQ(edit.right - edit.left, MulDiv(145, 144, 96));
}

// The link's tooltip, made once the window has been drawn: the pointer rests
// 500 ms before it shows, and it goes after 2,500 ms.
TEST_F(Win32Window, TheLinkHasItsTooltipWithItsTimings) {
  for (int tries = 0; tries < 200 && !window->Tooltip(); ++tries) {
    Sleep(10);
    Pump();
  }
  HWND tooltip = window->Tooltip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
  ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[256] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window->Handle();
  tool.uId = UINT_PTR(window->Control("lablogin"));
  tool.lpszText = text;
  SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), LPARAM(&tool));
  EXPECT_EQ(Utf8(text), form::LinkTooltip());
}

TEST_F(Win32Window, ClearEmptiesEveryFieldSilently) {
  for (const char* edit : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) SetText(edit, "12");
  SendMessageW(window->Control("SpeedButton4"), BM_CLICK, 0, 0);
  for (const char* edit : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) EXPECT_EQ(Text(edit), "") << edit;
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(Win32Window, TheKeyboardStartsInTheDbmInput) { EXPECT_EQ(firstFocus, window->Control("Edt_M_MtoW")); }

TEST_F(Win32Window, ButtonsNeverTakeTheKeyboard) {
  SetFocus(window->Control("Edt_W_WtoM"));
  HWND button = window->Control("SpeedButton3");
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_EQ(GetFocus(), window->Control("Edt_W_WtoM"));
  EXPECT_EQ(messages, std::vector<std::string>{"请输入需要转换的数值"});  // the click converted
}

struct Contrast {
  const char* name;
  bool highContrast;
};

class Colours : public Win32Window, public ::testing::WithParamInterface<Contrast> {
 protected:
  // A scheme of the user's whose text and hot-tracked colours are neither
  // the glyphs' nor the link's own; the system's colours come back after.
  static constexpr COLORREF kUserText = RGB(0xC0, 0x40, 0x00), kUserHotLight = RGB(0x00, 0x80, 0x80);
  void SetUp() override {
    Win32Window::SetUp();
    saved_ = {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HOTLIGHT)};
    const COLORREF user[] = {kUserText, kUserHotLight};
    SetSysColors(2, kElements, user);
    Pump();
  }
  void TearDown() override {
    SetSysColors(2, kElements, saved_.data());
    Pump();
    window->FollowContrast(false);
  }

 private:
  static constexpr INT kElements[] = {COLOR_WINDOWTEXT, COLOR_HOTLIGHT};
  std::array<COLORREF, 2> saved_{};
};

// The arrow's purple and the link's blue are the window's own colours; under
// a high-contrast scheme the user's text and hot-tracked colours take their
// place.
TEST_P(Colours, GlyphsAndLinkTakeTheSchemesColoursUnderHighContrast) {
  const bool high = GetParam().highContrast;
  window->FollowContrast(high);
  RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  constexpr COLORREF kArrowPurple = RGB(0x80, 0x00, 0x80), kLinkBlue = RGB(0, 0, 255);
  EXPECT_EQ(PixelsOf(*window, "SpeedButton1", kArrowPurple) > 0, !high);
  EXPECT_EQ(PixelsOf(*window, "SpeedButton1", kUserText) > 0, high);
  EXPECT_EQ(PixelsOf(*window, "lablogin", kLinkBlue) > 0, !high);
  EXPECT_EQ(PixelsOf(*window, "lablogin", kUserHotLight) > 0, high);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Colours,
                         ::testing::Values(Contrast{"OwnColours", false}, Contrast{"HighContrast", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a screen reader finds in the platform's box, read from another thread
// while the box is up; the box is then closed with its OK button.
struct BoxRead {
  std::wstring caption, text;
  bool icon = false;
  RECT frame{}, ok{};  // on the screen
};

BoxRead ReadBox(const std::function<void()>& show) {
  BoxRead read;
  std::thread reader([&read] {
    HWND box = nullptr;
    for (int tries = 0; tries < 1000 && !box; ++tries) {
      box = FindWindowW(L"#32770", nullptr);
      if (!box) Sleep(10);
    }
    ASSERT_NE(box, nullptr);
    read.caption.resize(64);
    read.caption.resize(size_t(GetWindowTextW(box, read.caption.data(), int(read.caption.size()))));
    GetWindowRect(box, &read.frame);
    if (HWND ok = GetDlgItem(box, IDOK)) GetWindowRect(ok, &read.ok);
    EnumChildWindows(
        box,
        [](HWND child, LPARAM into) {
          auto& read = *reinterpret_cast<BoxRead*>(into);
          if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            read.icon = read.icon || (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0));
            return TRUE;
          }
          std::wstring text(size_t(GetWindowTextLengthW(child)) + 1, L'\0');
          text.resize(size_t(GetWindowTextW(child, text.data(), int(text.size()))));
          if (text.size() > read.text.size()) read.text = text;
          return TRUE;
        },
        LPARAM(&read));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  show();
  reader.join();
  return read;
}

struct PlatformBox {
  const char* name;
  bool error;
  std::wstring text, shown;
};

class PlatformBoxes : public ::testing::TestWithParam<PlatformBox> {};

// The platform's own boxes: captioned with the title, the error icon on the
// error box alone, and a huge message shortened in the middle to the first
// 499 and the last 500 of its characters.
TEST_P(PlatformBoxes, ShowTheMessageCaptionedShortenedWhereHuge) {
  const PlatformBox& row = GetParam();
  const Notices notices = win32::PlatformNotices();
  const BoxRead read = ReadBox([&] { (row.error ? notices.error : notices.message)(nullptr, row.text); });
  EXPECT_EQ(read.caption, L"Velmora");
  // Broken into lines where a word is too wide, every character kept.
  std::wstring joined = read.text;
  joined.erase(std::remove(joined.begin(), joined.end(), L'\n'), joined.end());
  EXPECT_EQ(joined, row.shown);
  EXPECT_EQ(read.icon, row.error);
  // The whole box, its OK button too, lies on the screen.
  RECT screen{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  EXPECT_LE(read.frame.right - read.frame.left, screen.right - screen.left);
  EXPECT_GT(read.ok.right, read.ok.left);
  EXPECT_GE(read.ok.left, screen.left);
  EXPECT_LE(read.ok.right, screen.right);
}

class BoxLines : public ::testing::TestWithParam<UINT> {};

// At every density the shortened huge message is broken into lines at most
// half the work area wide in the box's font (the box wraps between words
// only, and one word of a thousand digits made it 5,843 pixels wide).
TEST_P(BoxLines, FitHalfTheWorkArea) {
  const UINT dpi = GetParam();
  constexpr int kWorkWidth = 1024;
  const std::wstring text = std::wstring(1000, L'7') + L" 不能为负数 " + std::wstring(100000, L'9');
  const std::wstring shown = ShownInABox(text, dpi, kWorkWidth);
  std::wstring joined = shown;
  joined.erase(std::remove(joined.begin(), joined.end(), L'\n'), joined.end());
  EXPECT_EQ(joined, ShownInABox(text, dpi, 1 << 30));
  size_t lines = 0;
  for (size_t start = 0; start <= shown.size(); ++lines) {
    size_t end = std::min(shown.find(L'\n', start), shown.size());
    for (size_t word = start; word < end;) {  // the box wraps at the spaces itself
      const size_t space = std::min(shown.find(L' ', word), end);
      EXPECT_LE(MessageFontWidth(std::wstring_view(shown).substr(word, space - word), dpi), kWorkWidth / 2)
          << "line " << lines << " at " << dpi << " dpi";
      word = space + 1;
    }
    start = end + 1;
  }
  EXPECT_GT(lines, 2u) << "at " << dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Dpi, BoxLines, ::testing::Values(96u, 144u),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

INSTANTIATE_TEST_SUITE_P(Boxes, PlatformBoxes,
                         ::testing::Values(PlatformBox{"UserMessage", false, L"Dbw 不能为负数", L"Dbw 不能为负数"},
                                           PlatformBox{"Error", true, L"'1-2.3' is not a valid floating point value.",
                                                       L"'1-2.3' is not a valid floating point value."},
                                           PlatformBox{"HugeError", true, std::wstring(100000, L'7'),
                                                       std::wstring(499, L'7') + L"\u2026" + std::wstring(500, L'7')}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::win32
