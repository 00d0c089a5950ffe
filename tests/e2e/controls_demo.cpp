// The controls demo: a frame with the tool bar and the status line among its frame controls,
// four documents in the main client (one holds a decimal spin field), tiled through the manager
// from the tool bar, a unit change on the status line, and a progress bar run by a worker thread
// whose stop button is pressed. It says where the things to click are ("at NAME X Y", from the top
// left of the screen), which pixels show what ("pixel NAME X Y"), and what happened ("tiled=4",
// "units=1", "stopped=P", "spin=V"), then ends. --script drives it with the layer's test input on
// the headless screen; --shots DIR writes screenshots of the steps there.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "ks/docmgr.h"
#include "ks/info.h"
#include "ks/nls.h"
#include "ks/process.h"
#include "ks/smi.h"
#include "ks/winutil.h"
#include "pm/pm.h"
#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"

namespace {

constexpr ULONG kMain = 1, kToolbarId = 32816, kStatusId = 32815, kTemplate = 32817, kProgressId = 30, kSpinId = 40;
constexpr ULONG kStep = WM_USER + 1;
constexpr int kDocs = 4;
constexpr LONG kDocColours[kDocs] = {CLR_WHITE, CLR_PALEGRAY, CLR_YELLOW, CLR_CYAN};

bool scripted = false;
std::string shots;
HWND frame = 0, client = 0, toolbar = 0, status = 0, spin = 0, bar = 0;
PFNWP frameProc = nullptr;
std::atomic<bool> stopAsked{false};
std::thread worker;

void Say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

POINTL ToScreen(HWND w, LONG x, LONG y) {
  POINTL p{x, y};
  WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
  return p;
}
POINTL CentreOf(HWND w) {
  SWP s;
  WinQueryWindowPos(w, &s);
  return ToScreen(w, s.cx / 2, s.cy / 2);
}
LONG FromTop(LONG y) { return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - y; }

// Tells where a point is, from the top left as X tools count; the script clicks it at once.
void At(const char* name, POINTL p, bool click = true) {
  Say(std::string("at ") + name + " " + std::to_string(p.x) + " " + std::to_string(FromTop(p.y)));
  if (scripted && click) pm::test::Click(p.x, p.y);
}
void Pixel(const std::string& name, POINTL p) {
  Say("pixel " + name + " " + std::to_string(p.x) + " " + std::to_string(FromTop(p.y)));
}
void Shot(const char* name) {
  if (shots.empty()) return;
  WinUpdateWindow(frame);  // what is invalid is painted first: paint comes after posted steps
  pm::test::WriteScreenshot(shots + "/" + name + ".ppm");
}

// The tool bar over the client and the status line under it, as frame controls.
MRESULT EXPENTRY FrameProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_QUERYFRAMECTLCOUNT) return MRFROMSHORT(SHORT1FROMMR(frameProc(h, msg, mp1, mp2)) + 2);
  if (msg != WM_FORMATFRAME) return frameProc(h, msg, mp1, mp2);
  const USHORT n = SHORT1FROMMR(frameProc(h, msg, mp1, mp2));
  auto* swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
  for (USHORT i = 0; i < n; ++i) {
    if (swp[i].hwnd != client) continue;
    ULONG size[2] = {};
    WinSendMsg(toolbar, XMM_SMI_QUERYSIZE, MPFROMP(size), nullptr);
    const LONG top = LONG(size[1]) + 4, bottom = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) + 1;
    SWP& c = swp[i];
    swp[n] = SWP{SWP_MOVE | SWP_SIZE | SWP_SHOW, top, c.cx, c.y + c.cy - top, c.x, 0, toolbar, 0, 0};
    swp[n + 1] = SWP{SWP_MOVE | SWP_SIZE | SWP_SHOW, bottom, c.cx, c.y, c.x, 0, status, 0, 0};
    c.y += bottom;
    c.cy -= top + bottom;
    return MRFROMSHORT(n + 2);
  }
  return MRFROMSHORT(n);
}

MRESULT EXPENTRY DocProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(h, 0, &r);
    WinQueryWindowRect(h, &r);
    WinFillRect(hps, &r, LONG(WinQueryWindowULong(h, 0)));
    WinEndPaint(hps);
    return nullptr;
  }
  if (msg == WM_MOUSEMOVE) WinSendMsg(status, XMM_INFO_SETPOS, MPFROMLONG(SHORT1FROMMP(mp1)), MPFROMLONG(SHORT2FROMMP(mp1)));
  return WinDefWindowProc(h, msg, mp1, mp2);
}

// The worker: a bar over the main client, 1% at a time, until the stop button is pressed.
void Work() {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  bar = CreateProgressBar(client, kProgressId, "Printing the documents");
  ULONG percent = 0;
  for (; percent <= 100 && !stopAsked; ++percent) {
    WinSendMsg(bar, XMM_PROCESS_SETPERCENT, MPFROMSHORT(percent), nullptr);
    if (percent == 30) WinPostMsg(client, kStep + 4, nullptr, nullptr);
    const int pause = percent < 30 ? 30 : 120;
    for (int i = 0; i < pause / 10 && !stopAsked; ++i) {
      QMSG q;
      while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  WinDestroyWindow(bar);
  bar = 0;
  WinPostMsg(client, kStep + 5, MPFROMLONG(std::min<ULONG>(percent, 100)), nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// The decimal field's text as the spin button reads it: the fixed-point number as an integer.
std::string SpinText() {
  char t[32] = "";
  WinQueryWindowText(WinQueryWindow(spin, QW_TOP), sizeof t, t);
  return t;
}

void Step(HWND h, ULONG step, MPARAM mp1) {
  switch (step) {
    case 0: {  // the tool bar's tile button
      Shot("start");
      HWND tile = WinWindowFromID(toolbar, 810);
      SWP s;
      WinQueryWindowPos(tile, &s);
      // A pixel of the tile picture's first window title (navy), 3 in and 2 down from its top left.
      const LONG ix = (s.cx - 24) / 2, iy = (s.cy - 18) / 2;
      Pixel("tilepicture", ToScreen(tile, ix + 3, iy + 17 - 2));
      At("tile", CentreOf(tile));
      break;
    }
    case 1: {  // documents tiled: type into the decimal spin field
      Shot("tiled");
      int i = 0;
      for (HWND f = FirstDocWindow(client); f; f = NextDocWindow(f), ++i)
        Pixel("doc" + std::to_string(i), CentreOf(WinWindowFromID(f, FID_CLIENT)));
      const char sep = NlsDecimalSeparator() ? NlsDecimalSeparator() : '.';
      Say(std::string("sep ") + sep);
      // The field's text selected, so that what is typed replaces it.
      HWND entry = WinQueryWindow(spin, QW_TOP);
      WinSetFocus(HWND_DESKTOP, entry);
      WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 100), nullptr);
      At("spin", CentreOf(entry), false);
      if (scripted) {  // typed and taken in at once: the script's clock does not run timers
        pm::test::TypeText((std::string("3") + sep + "25").c_str());
        pm::test::RunUntilIdle();
        WinPostMsg(h, WM_TIMER, MPFROMSHORT(1), nullptr);
      } else {
        WinStartTimer(0, h, 1, 100);  // looked at until the number is in
      }
      break;
    }
    case 2: {  // the unit button of the status line
      HWND units = WinWindowFromID(status, INFO_UNITS);
      At("units", CentreOf(units));
      break;
    }
    case 3:  // the worker's progress bar
      stopAsked = false;
      worker = std::thread(Work);
      break;
    case 4: {  // 30% and more: press stop
      HWND stop = WinWindowFromID(bar, KS_PROCESS_STOP);
      SWP s;
      WinQueryWindowPos(bar, &s);
      Shot("progress");
      Pixel("barfilled", ToScreen(bar, 2 * s.cy + 4, 2));
      Pixel("barempty", ToScreen(bar, s.cx - s.cy - 4, 2));
      At("stop", CentreOf(stop));
      break;
    }
    case 5: {  // stopped: report and end
      worker.join();
      Say("stopped=" + std::to_string(LONGFROMMP(mp1)));
      LONG value = 0;
      WinSendMsg(spin, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
      Say("spin=" + std::to_string(value));
      Shot("end");
      WinPostMsg(h, WM_QUIT, nullptr, nullptr);
      break;
    }
    default: break;
  }
}

MRESULT EXPENTRY ClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg >= kStep && msg <= kStep + 5) {
    Step(h, msg - kStep, mp1);
    return nullptr;
  }
  switch (msg) {
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(h, 0, &r);
      WinQueryWindowRect(h, &r);
      WinFillRect(hps, &r, SYSCLR_APPWORKSPACE);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_TIMER: {  // the typed number is in (the field's text reads as the integer): go on
      if (SpinText() == "325") {
        WinStopTimer(0, h, 1);
        Say("typed " + SpinText());
        Shot("typed");
        WinPostMsg(h, kStep + 2, nullptr, nullptr);
      } else if (scripted) {
        Say("typed " + SpinText() + " (refused)");
        WinPostMsg(h, WM_QUIT, nullptr, nullptr);
      }
      return nullptr;
    }
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == kStatusId && SHORT2FROMMP(mp1) == INFN_SELECT && SHORT1FROMMP(mp2) == INFO_UNITS) {
        Say("units=" + std::to_string(SHORT2FROMMP(mp2)));
        WinSendMsg(status, XMM_INFO_SETTEXT, MPFROMSHORT(INFO_TEXT), MPFROMP("Printing"));
        WinPostMsg(h, kStep + 3, nullptr, nullptr);
      }
      return nullptr;
    case WM_INITMENU:
      if (SHORT1FROMMP(mp1) == 800) BuildWindowMenu(h, 820, "More windows...");
      return nullptr;
    case WM_MENUSELECT:
      WinSendMsg(status, XMM_INFO_SETMSG, MPFROMSHORT(INFO_MESSAGE), MPFROMLONG(SHORT1FROMMP(mp1) == 0xFFFF ? 9031 : SHORT1FROMMP(mp1)));
      return nullptr;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id == KS_PROCESS_STOP) {
        stopAsked = true;
        Say("stop pressed");
      } else if (id == 810) {
        TileDocWindows(h);
        int n = 0;
        for (HWND f = FirstDocWindow(h); f; f = NextDocWindow(f)) ++n;
        Say("tiled=" + std::to_string(n));
        WinPostMsg(h, kStep + 1, nullptr, nullptr);
      } else if (id >= 820 && id <= 828) {
        ActivateDocWindowByIndex(h, id - 820);
      } else if (id == 829) {
        WinDlgBox(HWND_DESKTOP, h, WindowListDlgProc, 0, 3, nullptr);
      } else if (id == 199) {
        WinPostMsg(h, WM_QUIT, nullptr, nullptr);
      }
      return nullptr;
    }
    default: return WinDefWindowProc(h, msg, mp1, mp2);
  }
}

void MakeDocuments(HAB hab) {
  WinRegisterClass(hab, "DemoDoc", DocProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4);
  for (int i = 0; i < kDocs; ++i) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND body = 0;
    const std::string title = "Image " + std::to_string(i + 1);
    HWND f = WinCreateStdWindow(client, WS_VISIBLE, &fcf, "DemoDoc", title.c_str(), 0, 0, 0, &body);
    WinSetWindowULong(body, 0, ULONG(kDocColours[i]));
    WinSetWindowPos(f, HWND_TOP, 20 + 30 * i, 20 + 20 * i, 260, 180, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    if (i == 0) {
      spin = WinCreateWindow(body, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_MASTER | SPBS_NUMERICONLY, 10, 10, 90, 22, body,
                             HWND_TOP, kSpinId, nullptr, nullptr);
      SetupDecimalSpin(spin, 5, 2);
      WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(150), nullptr);
    }
    RegisterDocWindow(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--script")) scripted = true;
    else if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
  }
  if (scripted && !pm::test::Start(getenv("PM_SCREEN") ? getenv("PM_SCREEN") : "headless:800x600x24")) return 2;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (!RegisterToolbarClasses(hab) || !RegisterStatusLineClass(hab) || !RegisterProgressBarClass(hab)) {
    Say("classes not registered");
    return 1;
  }
  WinRegisterClass(hab, "DemoClient", ClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 4);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
  frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DemoClient", "Controls demo", 0, 0, kMain, &client);
  if (!frame) {
    Say("no frame window");
    return 1;
  }
  SMICDATA cd{0, USHORT(kTemplate)};
  toolbar = WinCreateWindow(frame, KS_SMI_CLASS, nullptr, WS_VISIBLE | SMS_LARGEIMAGES, 0, 0, 100, 40, frame,
                            HWND_BOTTOM, kToolbarId, &cd, nullptr);
  status = WinCreateWindow(frame, KS_INFO_CLASS, nullptr, WS_VISIBLE, 0, 0, 100, 20, frame, HWND_BOTTOM, kStatusId,
                           nullptr, nullptr);
  WinSetOwner(status, client);
  WinSendMsg(status, XMM_INFO_SETUNITSTEXT, MPFROMLONG(9106), nullptr);
  WinSendMsg(status, XMM_INFO_SETMSG, MPFROMSHORT(INFO_MESSAGE), MPFROMLONG(9031));
  WinSendMsg(status, XMM_INFO_SETRESOLUTION, MPFROMLONG(2834), MPFROMLONG(2834));
  WinSendMsg(status, XMM_INFO_SETSIZE, MPFROMLONG(640), MPFROMLONG(480));
  frameProc = WinSubclassWindow(frame, FrameProc);
  WinSetWindowPos(frame, HWND_TOP, 10, 10, 780, 560, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  MakeDocuments(hab);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  Say("ready");
  WinPostMsg(client, kStep, nullptr, nullptr);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  Say("exit");
  if (worker.joinable()) {
    stopAsked = true;
    worker.join();
  }
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
