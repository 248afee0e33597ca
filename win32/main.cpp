// velmora.exe: the converter window on Windows.
#include "window.h"

#include <commctrl.h>

#include "fpu.h"

// Creates and shows the converter window, then pumps messages until closing it posts WM_QUIT,
// whose code the process returns.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  velmora::fpu::Initialise(velmora::fpu::kArithmeticMode);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  velmora::win32::ConverterWindow window(instance, velmora::win32::PlatformNotices());
  ShowWindow(window.Handle(), show);
  MSG message;
  // GetMessageW gives 0 for WM_QUIT but -1 on failure, so a plain truth test would keep looping on
  // errors.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // IsDialogMessageW inside TakeKey has already dispatched what it accepts; going on would
    // deliver it twice.
    if (window.TakeKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return int(message.wParam);
}
