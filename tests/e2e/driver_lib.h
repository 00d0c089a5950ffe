// What the in-process drivers of the program share: its start on the screen PM_SCREEN names, and
// keys as a person presses them, through the layer's test input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "orv/app_state.h"
#include "orv/program.h"
#include "pm/pm.h"
#include "pm/pmtest.h"

namespace driver {

// How long running until idle waits for other threads: a program with a worker thread that waits
// outside its queue never looks idle, so its driver sets a short bound and polls instead.
inline uint32_t g_idleMs = 5000;
inline void Run() { pm::test::RunUntilIdle(g_idleMs); }

inline void Key(USHORT vk, USHORT ch = 0) {
  pm::test::PressKey(vk, ch);
  Run();
}

// A key with a shift key held: VK_ALT, VK_CTRL or VK_SHIFT. Left to run when run is false (the
// key opens something modal that keys given after it answer).
inline void Chord(USHORT shift, USHORT vk, USHORT ch = 0, bool run = true) {
  pm::test::KeyDown(shift);
  pm::test::PressKey(vk, ch);
  pm::test::KeyUp(shift);
  if (run) Run();
}
inline void AltKey(USHORT ch) { Chord(VK_ALT, 0, ch); }

// Starts the program ORVOS in this process on the screen PM_SCREEN names (a true-colour one when
// it is not set); noDisplayNotice answers the notice shown while no display module is bound.
// False (with a message) when it cannot start.
struct Session {
  HAB hab = 0;
  HMQ hmq = 0;
};
inline bool StartOrvOS(const char* orvos, bool virtualClock, bool noDisplayNotice, Session* s) {
  const char* screen = std::getenv("PM_SCREEN");
  if (!pm::test::Start(screen ? screen : "headless:1024x768x24", virtualClock)) return false;
  s->hab = WinInitialize(0);
  s->hmq = WinCreateMsgQueue(s->hab, 0);
  const char* args[] = {orvos};
  const CommandLine line = FilterCommandLine(1, args);
  char nlsPath[ORV_PATH_MAX] = "";
  std::snprintf(nlsPath, sizeof nlsPath, "%s", orvos);
  if (!ReplaceExtension(nlsPath, sizeof nlsPath, "NLS") || DosLoadModule(nullptr, 0, nlsPath, &g_languageModule)) {
    std::fprintf(stderr, "no language module %s\n", nlsPath);
    return false;
  }
  if (noDisplayNotice) pm::test::PressKey(VK_ENTER);
  if (StartProgram(s->hab, line, nlsPath) != 0) return false;
  Run();
  return true;
}

// A click on the main frame's title bar, as a person makes the program's window the active one
// (nothing activates it when it starts without a notice box).
inline void ActivateMainFrame() {
  SWP s{};
  WinQueryWindowPos(g_mainFrame, &s);
  const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  const LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  pm::test::Click(s.x + s.cx / 2, s.y + s.cy - border - title / 2);
  Run();
}

// The message loop until WM_QUIT (which running until idle would eat), then the program's end.
inline void RunToEnd(const Session& s) {
  QMSG qmsg;
  while (WinGetMsg(s.hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(s.hab, &qmsg);
  EndProgram();
  std::printf("exit\n");
  WinDestroyMsgQueue(s.hmq);
  WinTerminate(s.hab);
}

}  // namespace driver
