// A program that opens the sdl screen and ends at once, as a second start that hands its files
// to the running instance does: it must end cleanly, whatever the display thread is doing.
#include "pm/pm.h"

int main() {
  HAB hab = WinInitialize(0);
  if (!hab) return 2;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) return 3;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
