#include "notices.h"

#include <oleauto.h>
#include <unknwn.h>
// The annotation service's identifiers, defined here (oleacc itself is
// loaded at run time).
#include <initguid.h>
#include <oleacc.h>

#include <string_view>

#include "box_text.h"
#include "form.h"
#include "utf16.h"

namespace velmora::win32 {

namespace {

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
    auto initialize =
        reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(com, "CoInitializeEx")));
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

}  // namespace velmora::win32
