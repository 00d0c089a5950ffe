// A small program on the layer for the end-to-end test: one window with a filled rectangle, a
// bar and a line of text. Button 1 turns its background from blue to green and back; the key
// "q" ends the program. It tells on standard output what it got: "painted N" after each paint
// (N = clicks), "char C" (with " ctrl" / " shift") for each character key pressed, "vscroll U"
// for each wheel line (U = the scroll code). Over it the pointer is the text pointer.
#include <cstdio>

#include "pm/pm.h"

namespace {

int clicks = 0;

void Paint(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, 0, &update);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, clicks % 2 ? CLR_GREEN : CLR_BLUE);
  RECTL box{20, 20, 120, 80};
  WinFillRect(hps, &box, CLR_RED);
  RECTL bar{20, 100, 280, 104};
  WinFillRect(hps, &bar, CLR_YELLOW);
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::snprintf(fa.szFacename, FACESIZE, "Helv");
  fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
  GpiCreateLogFont(hps, nullptr, 1, &fa);
  GpiSetCharSet(hps, 1);
  SIZEF cbox{MAKEFIXED(24, 0), MAKEFIXED(24, 0)};
  GpiSetCharBox(hps, &cbox);
  GpiSetColor(hps, CLR_WHITE);
  POINTL at{20, 140};
  GpiCharStringAt(hps, &at, 9, "Hello, PM");
  WinEndPaint(hps);
  std::printf("painted %d\n", clicks);
  std::fflush(stdout);
}

MRESULT EXPENTRY DemoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_BUTTON1DOWN:
      ++clicks;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1);
      if (!(fs & KC_CHAR) || (fs & KC_KEYUP)) return MRFROMLONG(TRUE);
      int ch = SHORT1FROMMP(mp2) & 0xff;
      if (ch == 'q') WinPostMsg(hwnd, WM_QUIT, 0, 0);
      std::printf("char %c%s%s\n", ch, fs & KC_CTRL ? " ctrl" : "", fs & KC_SHIFT ? " shift" : "");
      std::fflush(stdout);
      return MRFROMLONG(TRUE);
    }
    case WM_VSCROLL:
      std::printf("vscroll %d\n", SHORT2FROMMP(mp2));
      std::fflush(stdout);
      return nullptr;
    case WM_MOUSEMOVE:
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

int main() {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "PaintDemo", DemoProc, CS_SIZEREDRAW, 0);
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, "PaintDemo", "Paint demo", WS_VISIBLE, 40, 40, 300, 200, 0, HWND_TOP, 1,
                              nullptr, nullptr);
  if (!hwnd) return 1;
  WinSetActiveWindow(HWND_DESKTOP, hwnd);
  WinSetFocus(HWND_DESKTOP, hwnd);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(hwnd);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
