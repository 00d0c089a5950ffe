// Window positions kept in the settings as "flag,x,y,width,height".
#include <cstdio>

#include "ks/cprof.h"
#include "orv/app_state.h"
#include "orv/program.h"

// Returns 1 when a stored position was applied, 0 when the window was only shown where it is.
ULONG RestoreWindowPos(HWND window, const char* key, BOOL honourMaximised) {
  char value[KS_PROF_VALUE_MAX] = "";
  WinSendMsg(g_settingsWindow, XMM_PROF_QUERYSTRING, MPFROMP(key), MPFROMP(value));
  int flag = 0, x = 0, y = 0, cx = 0, cy = 0;
  std::sscanf(value, "%d,%d,%d,%d,%d", &flag, &x, &y, &cx, &cy);
  if (!honourMaximised) flag = 0;
  // Fields that sscanf could not read stay 0, so a missing or cut-off value ends here too.
  if (cx == 0 || cy == 0) {
    WinShowWindow(window, TRUE);
    return 0;
  }
  WinSetWindowPos(window, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  // Maximised only after the normal rectangle is set, so that restoring the window returns to it.
  if (flag == 1) WinSetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW);
  return 1;
}

void SaveWindowPos(HWND window, const char* key, ULONG flag) {
  SWP swp{};
  WinQueryWindowPos(window, &swp);
  const ULONG style = WinQueryWindowULong(window, QWL_STYLE);
  // Flag 2 asks for the current state; other values are stored as given.
  if (flag == 2) flag = (style & WS_MAXIMIZED) ? 1 : 0;
  LONG x = swp.x, y = swp.y, cx = swp.cx, cy = swp.cy;
  if (style & (WS_MINIMIZED | WS_MAXIMIZED)) {
    // The restore words hold the normal rectangle; the SHORT cast keeps negative coordinates, so
    // 0xFFF8 is -8, not 65528.
    x = SHORT(WinQueryWindowUShort(window, QWS_XRESTORE));
    y = SHORT(WinQueryWindowUShort(window, QWS_YRESTORE));
    cx = SHORT(WinQueryWindowUShort(window, QWS_CXRESTORE));
    cy = SHORT(WinQueryWindowUShort(window, QWS_CYRESTORE));
  }
  char value[KS_PROF_VALUE_MAX];
  std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d", int(flag), int(x), int(y), int(cx), int(cy));
  WinSendMsg(g_settingsWindow, XMM_PROF_WRITESTRING, MPFROMP(key), MPFROMP(value));
}
