// The converter window on Windows' own controls: every control at its place
// at 96 and 144 dots per inch, the key filter, the conversions through the
// buttons and Ctrl+Return, the boxes (recorded, never shown), the clear
// command, and the keyboard staying in its edit.
#include "window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    Boxes boxes{[](HWND, const std::wstring& text) { messages.push_back(Utf8(text)); },
                [](HWND, const std::wstring& text) { errors.push_back(Utf8(text)); }};
    window = new ConverterWindow(GetModuleHandleW(nullptr), boxes);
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
  static inline std::vector<std::string> messages, errors;
};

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

INSTANTIATE_TEST_SUITE_P(
    Characters, KeyFilter,
    ::testing::Values(Typed{"Digit", "1", L'7', "17"}, Typed{"Minus", "", L'-', "-"}, Typed{"Point", "1", L'.', "1."},
                      Typed{"Backspace", "12", L'\b', "1"}, Typed{"Letter", "1", L'a', "1"},
                      Typed{"Exponent", "1", L'e', "1"}, Typed{"Space", "1", L' ', "1"}, Typed{"Plus", "1", L'+', "1"},
                      Typed{"Enter", "1", L'\r', "1"}, Typed{"Escape", "1", 27, "1"}, Typed{"CtrlV", "1", 22, "1"},
                      Typed{"CtrlA", "1", 1, "1"}, Typed{"CtrlBackspace", "1", 127, "1"},
                      Typed{"FullWidthDigit", "1", L'\uFF17', "1"}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Way { ConvertButton, UpperArrow, LowerArrow, CtrlReturn };

struct Conversion {
  const char* name;
  std::string dbm, watts;
  Way way;
  std::string wattResult, dbmResult;
  std::vector<std::string> messages, errors;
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
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Conversions,
    ::testing::Values(
        Conversion{"DbmByTheConvertButton", "37", "", Way::ConvertButton, "5.01187233627272", "", {}, {}},
        Conversion{"WattsByTheUpperArrow", "", "5", Way::UpperArrow, "", "36.9897000433602", {}, {}},
        Conversion{"BothByTheLowerArrow", "37", "5", Way::LowerArrow, "5.01187233627272", "36.9897000433602", {},
                   {}},
        Conversion{"BothByCtrlReturn", "37", "5", Way::CtrlReturn, "5.01187233627272", "36.9897000433602", {}, {}},
        Conversion{"NothingToConvert", "", "", Way::ConvertButton, "", "", {"请输入需要转换的数值"}, {}},
        Conversion{"DbmAboveTheRange", "10000", "", Way::ConvertButton, "", "", {"Dbm最大允许输入的数值为9999"}, {}},
        Conversion{"DbmBelowTheRange", "-10000", "", Way::ConvertButton, "", "", {"Dbm最小允许输入的数值为-9999"}, {}},
        Conversion{"NegativeWatts", "", "-1", Way::ConvertButton, "", "", {"Dbw 不能为负数"}, {}},
        Conversion{"NotANumber", "1-2.3", "", Way::ConvertButton, "", "", {},
                   {"'1-2.3' is not a valid floating point value."}}),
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

// Screen readers name an edit by the label just before it; Tab goes through
// the edits in their order and wraps around.
TEST_F(Win32Window, EachEditFollowsItsLabelAndTabWraps) {
  const Named order[] = {{"Edt_M_MtoW", "Label1"}, {"Edt_W_MtoW", "Label4"}, {"Edt_W_WtoM", "Label2"},
                         {"Edt_M_WtoM", "Label3"}};
  for (size_t i = 0; i < std::size(order); ++i) {
    HWND edit = window->Control(order[i].control);
    EXPECT_EQ(GetWindow(edit, GW_HWNDPREV), window->Control(order[i].name)) << order[i].control;
    const char* next = order[(i + 1) % std::size(order)].control;
    EXPECT_EQ(GetNextDlgTabItem(window->Handle(), edit, FALSE), window->Control(next)) << order[i].control;
  }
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

}  // namespace
}  // namespace velmora::win32
