// Prints the layer's clipboard text (which the desktop's clipboard fed), puts its own text there
// and stays a moment so that the desktop can read it back from the screen's window.
#include <cstdio>
#include <cstring>

#include "pm/pm.h"

int main(int argc, char** argv) {
  const char* mine = argc > 1 ? argv[1] : "from the layer";
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "ClipBridge", WinDefWindowProc, 0, 0);
  WinCreateWindow(HWND_DESKTOP, "ClipBridge", "clipboard", WS_VISIBLE, 0, 0, 80, 60, 0, HWND_TOP, 1, nullptr,
                  nullptr);
  if (!WinOpenClipbrd(hab)) return 1;
  const auto* text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
  std::printf("layer clipboard: %s\n", text ? text : "(none)");
  std::fflush(stdout);
  PVOID block = nullptr;
  DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(std::strlen(mine) + 1),
                    PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE);
  std::strcpy(static_cast<char*>(block), mine);
  WinEmptyClipbrd(hab);
  const BOOL set = WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(hab);
  std::printf("set: %d\n", set);
  std::fflush(stdout);
  DosSleep(3000);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
