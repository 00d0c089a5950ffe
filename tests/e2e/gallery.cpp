// The gallery: a frame with a menu bar, a tool window and a dialog holding one of every standard
// control, for the end-to-end tests. It says on standard output where the things to click are
// ("at NAME X Y", X and Y from the top left of the screen) and, when the dialog ends with OK,
// what the controls hold ("entry=...", "slider=...", "check=...", "menu=..."), then ends.
// With --script it drives itself through the same steps with the layer's test input (headless
// screen); --shots DIR writes screenshots of the steps there.
#include <cstdio>
#include <cstring>
#include <string>

#include "pm/pm.h"
#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "pm/pmframe.h"
#include "pm/pmtest.h"
#include "gallery_ids.h"

namespace {

constexpr ULONG kStep = WM_USER + 1;

bool scripted = false;
std::string shots;
HWND frame = 0, client = 0, tools = 0, dialog = 0;
ULONG lastMenu = 0;

void Say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

// The centre of a rectangle of window w, in desktop coordinates.
POINTL Centre(HWND w, RECTL r) {
  POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
  return p;
}
POINTL Centre(HWND w) {
  RECTL r;
  WinQueryWindowRect(w, &r);
  return Centre(w, r);
}

// Tells where a point is, from the top left as X tools count; the script clicks it at once.
void At(const char* name, POINTL p, bool click = true) {
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  Say(std::string("at ") + name + " " + std::to_string(p.x) + " " + std::to_string(cy - 1 - p.y));
  if (scripted && click) pm::test::Click(p.x, p.y);
}

void Shot(const char* name) {
  if (!shots.empty()) pm::test::WriteScreenshot(shots + "/" + name + ".ppm");
}

MRESULT EXPENTRY DialogProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      for (const char* s : {"Red", "Green", "Blue"}) WinSendDlgItemMsg(h, IDC_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
      for (const char* s : {"Small", "Large"}) WinSendDlgItemMsg(h, IDC_COMBO, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
      WinSendDlgItemMsg(h, IDC_SPIN, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0));
      WinPostMsg(h, kStep, nullptr, nullptr);
      return MRFROMLONG(FALSE);
    }
    case kStep:
      Say("dialog open");
      Shot("dialog");
      At("entry", Centre(WinWindowFromID(h, IDC_NAME)));
      if (scripted) pm::test::TypeText("hello");
      // The slider is reached with the keyboard: six tab stops on from the entry field.
      At("slider", Centre(WinWindowFromID(h, IDC_SLIDER)), false);
      if (scripted) {
        for (int i = 0; i < 6; ++i) pm::test::PressKey(VK_TAB);
        for (int i = 0; i < 3; ++i) pm::test::PressKey(VK_RIGHT);
        WinPostMsg(h, kStep + 1, nullptr, nullptr);
      }
      return nullptr;
    case kStep + 1:  // the scripted input is in: show it, then OK
      Shot("typed");
      pm::test::PressKey(VK_ENTER);
      return nullptr;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        char text[64] = {};
        WinQueryDlgItemText(h, IDC_NAME, sizeof text, text);
        const LONG slider = LONG(LONGFROMMR(WinSendDlgItemMsg(
            h, IDC_SLIDER, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr)));
        const ULONG check = SHORT1FROMMR(WinSendDlgItemMsg(h, IDC_CHECKED, BM_QUERYCHECK, nullptr, nullptr));
        Say(std::string("entry=") + text);
        Say("slider=" + std::to_string(slider));
        Say("check=" + std::to_string(check));
        Say("menu=" + std::to_string(lastMenu));
        WinPostMsg(client, WM_QUIT, nullptr, nullptr);
      }
      break;
    default:
      break;
  }
  return WinDefDlgProc(h, msg, mp1, mp2);
}

MRESULT EXPENTRY ClientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(h, 0, &r);
      WinQueryWindowRect(h, &r);
      WinFillRect(hps, &r, h == client ? CLR_PALEGRAY : CLR_CYAN);
      WinEndPaint(hps);
      return nullptr;
    }
    case kStep: {
      // The File item of the menu bar.
      HWND menu = WinWindowFromID(frame, FID_MENU);
      RECTL r{};
      WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), &r);
      Shot("main");
      At("file", Centre(menu, r));
      return nullptr;
    }
    case WM_INITMENU:
      if (SHORT1FROMMP(mp1) == IDM_FILE) {
        HWND sub = HWNDFROMMP(mp2);
        RECTL r{};
        WinSendMsg(sub, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_CONTROLS, FALSE), &r);
        WinPostMsg(h, kStep + 1, MPFROMHWND(sub), MPFROMLONG(0));
        (void)r;
      }
      return nullptr;
    case kStep + 1: {  // the submenu is on the screen now
      HWND sub = HWNDFROMMP(mp1);
      RECTL r{};
      WinSendMsg(sub, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_CONTROLS, FALSE), &r);
      Shot("menu");
      At("controls", Centre(sub, r));
      return nullptr;
    }
    case WM_COMMAND:
      lastMenu = SHORT1FROMMP(mp1);
      if (lastMenu == IDM_CONTROLS && !dialog) dialog = WinLoadDlg(HWND_DESKTOP, frame, DialogProc, 0, IDD_GALLERY, nullptr);
      if (dialog) {
        WinShowWindow(dialog, TRUE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_NAME));
      }
      if (lastMenu == IDM_EXIT) WinPostMsg(h, WM_QUIT, nullptr, nullptr);
      return nullptr;
    default:
      return WinDefWindowProc(h, msg, mp1, mp2);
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
  WinRegisterClass(hab, "GalleryClient", ClientProc, CS_SIZEREDRAW, 4);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
  frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "GalleryClient", "Gallery", 0, 0, ID_MAIN, &client);
  if (!frame) {
    Say("no frame window");
    return 1;
  }
  ULONG toolFcf = FCF_TITLEBAR | FCF_BORDER;
  HWND toolClient = 0;
  tools = WinCreateStdWindow(HWND_DESKTOP, 0, &toolFcf, "GalleryClient", "Tools", 0, 0, 0, &toolClient);
  WinSetOwner(tools, frame);
  WinSetWindowPos(frame, HWND_TOP, 20, 60, 560, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  WinSetWindowPos(tools, HWND_TOP, 600, 300, 120, 160, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  Say("ready");
  WinPostMsg(client, kStep, nullptr, nullptr);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  Shot("end");
  Say("exit");
  if (dialog) WinDestroyWindow(dialog);
  WinDestroyWindow(tools);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
