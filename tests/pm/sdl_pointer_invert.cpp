// The sdl screen under the inverting test pointer: a window over the whole screen, red on the
// left half and white on the right, that sets the pointer whenever the mouse moves over it.
#include <cstdio>

#include "pm/pm.h"

namespace {

constexpr ULONG kInvert = 7;
HPOINTER pointer = 0;
bool told = false;

MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      WinQueryWindowRect(hwnd, &r);
      RECTL left = r, right = r;
      left.xRight = right.xLeft = r.xRight / 2;
      WinFillRect(hps, &left, CLR_RED);
      WinFillRect(hps, &right, CLR_WHITE);
      WinEndPaint(hps);
      if (!told) std::printf("ready\n"), std::fflush(stdout), told = true;
      return 0;
    }
    case WM_MOUSEMOVE: WinSetPointer(HWND_DESKTOP, pointer); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

int main() {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  pointer = WinLoadPointer(HWND_DESKTOP, 0, kInvert);
  if (!pointer || !WinRegisterClass(hab, "InvertBack", Proc, 0, 0)) return 1;
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (!WinCreateWindow(HWND_DESKTOP, "InvertBack", "", WS_VISIBLE, 0, 0, cx, cy, 0, HWND_TOP, 1, nullptr, nullptr))
    return 1;
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
