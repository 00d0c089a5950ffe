/*
 * Reports a failed call in a message box, adding the window's last PM error when there is a
 * window, and returns 0.
 */
#include <cstdio>

#include "orvdisp/view.h"

MRESULT ShowPmError(HWND hwnd, PCSZ call) {
  char text[256];
  if (hwnd) {
    std::snprintf(text, sizeof text, "error in %s, PM error = 0x%08lX", call,
                  static_cast<unsigned long>(WinGetLastError(WinQueryAnchorBlock(hwnd))));
  } else {
    std::snprintf(text, sizeof text, "error in %s", call);
  }
  WinMessageBox(HWND_DESKTOP, hwnd ? hwnd : HWND_DESKTOP, text, "ORVIMG", 1, MB_OK | MB_WARNING | MB_MOVEABLE);
  return 0;
}
