// The main frame's subclass (menu help on the status line, tool bar and status line among the
// frame controls, keyboard menu navigation into the active document), the lookup of the active
// document, and Close, Close All and Exit.
#include <cstring>

#include "ks/info.h"
#include "ks/smi.h"
#include "orv/app_state.h"
#include "orv/dde.h"
#include "orv/documents.h"
#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pmframe.h"

#include "orv/io.h"

namespace {

// The frame's procedure from before the subclass. It stays null until SubclassMainFrame stores it,
// and Previous then falls back to the default procedure. Installing the subclass twice would store
// the subclass as its own predecessor and make it call itself without end.
PFNWP g_framePrevious = nullptr;

MRESULT Previous(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return g_framePrevious ? g_framePrevious(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Splits the client's entry of the frame's layout: the tool bar over it, the status line under it.
USHORT FormatFrame(HWND frame, PSWP swp, USHORT n) {
  HWND toolbar = WinWindowFromID(frame, ID_TOOLBAR), status = WinWindowFromID(frame, ID_STATUSLINE);
  for (USHORT i = 0; i < n; ++i) {
    if (WinQueryWindowUShort(swp[i].hwnd, QWS_ID) != FID_CLIENT) continue;
    // New entries go after the n existing ones, so the array needs room for two more. The subclass
    // provides it by adding 2 to WM_QUERYFRAMECTLCOUNT.
    USHORT count = n;
    SWP& c = swp[i];
    if (toolbar) {
      ULONG size[2] = {};
      WinSendMsg(toolbar, XMM_SMI_QUERYSIZE, MPFROMP(size), nullptr);
      const LONG h = LONG(size[1]) + 4;
      // Coordinates start at the bottom left, so the top strip begins at y + cy - h. For a client
      // at y 0 with height 400 and a tool bar strip of 34, the bar lands at 366 and the client
      // keeps 366. A status line of 20 then takes y 0, leaving the client at y 20 with height 346.
      swp[count++] = SWP{SWP_MOVE | SWP_SIZE | SWP_SHOW, h, c.cx, c.y + c.cy - h, c.x, HWND_TOP, toolbar, 0, 0};
      c.cy -= h;
    }
    if (status) {
      const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) + 1;
      swp[count++] = SWP{SWP_MOVE | SWP_SIZE | SWP_SHOW, h, c.cx, c.y, c.x, HWND_TOP, status, 0, 0};
      c.y += h;
      c.cy -= h;
    }
    return count;
  }
  return n;
}

}  // namespace

// A menu command's id doubles as the id of its help string, so a new command needs a string of the
// same number. Window and recent file entries vary at run time and share one text per range.
ULONG MenuHelpString(USHORT id) {
  if (id == 0xFFFF) return IDS_READY;
  if (id >= IDM_WINDOW_FIRST && id <= IDM_WINDOW_LAST) return IDS_WINDOW_HELP;
  if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) return IDS_RECENT_HELP;
  return id;
}

MRESULT EXPENTRY MainFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_MENUSELECT:
      WinSendMsg(WinWindowFromID(hwnd, ID_STATUSLINE), XMM_INFO_SETMSG, MPFROMSHORT(INFO_MESSAGE),
                 MPFROMLONG(MenuHelpString(SHORT1FROMMP(mp1))));
      return Previous(hwnd, msg, mp1, mp2);
    case WM_QUERYFRAMECTLCOUNT: return MRFROMSHORT(SHORT1FROMMR(Previous(hwnd, msg, mp1, mp2)) + 2);
    case WM_FORMATFRAME: {
      const USHORT n = SHORT1FROMMR(Previous(hwnd, msg, mp1, mp2));
      return MRFROMSHORT(FormatFrame(hwnd, static_cast<PSWP>(PVOIDFROMMP(mp1)), n));
    }
    case WM_NEXTMENU: {
      HWND from = HWNDFROMMP(mp1);
      const bool back = SHORT1FROMMP(mp2) != 0;
      HWND sys = WinWindowFromID(hwnd, FID_SYSMENU), bar = WinWindowFromID(hwnd, FID_MENU);
      // Keyboard movement between the frame's system menu and its menu bar, in either direction,
      // stops at the system menu of the topmost document. With no document, or a minimised one on
      // top, the frame's own order applies.
      if ((from == sys && !back) || (from == bar && back)) {
        HWND child = WinQueryWindow(WinWindowFromID(hwnd, FID_CLIENT), QW_TOP);
        if (child && !(WinQueryWindowULong(child, QWL_STYLE) & WS_MINIMIZED)) {
          HWND childSys = WinWindowFromID(child, FID_SYSMENU);
          if (childSys) return MRESULT(uintptr_t(childSys));
        }
      }
      return Previous(hwnd, msg, mp1, mp2);
    }
    case WM_DDE_INITIATE:
      if (AnswerDdeInitiate(WinWindowFromID(hwnd, FID_CLIENT), mp1, mp2)) return MRFROMLONG(1);
      return Previous(hwnd, msg, mp1, mp2);
    default: return Previous(hwnd, msg, mp1, mp2);
  }
}

// Installs the subclass once, keeping the frame's procedure.
void SubclassMainFrame(HWND frame) { g_framePrevious = WinSubclassWindow(frame, MainFrameSubclassProc); }

bool IsOpen(HWND window) { return window && WinIsWindow(0, window); }

// Children are enumerated from the top down, so the first match is the topmost document. Other
// children, such as the progress bar, are passed over.
HWND FindActiveImageFrame(HWND window) {
  HWND found = NULLHANDLE;
  HENUM e = WinBeginEnumWindows(window);
  for (HWND child; !found && (child = WinGetNextWindow(e));) {
    const USHORT id = WinQueryWindowUShort(child, QWS_ID);
    bool match = id == ID_DOCFRAME;
    // A module's windows carry its format id as their window id, so they count as documents too.
    for (int i = 0; !match && g_modules && i < g_modules->count; ++i) match = g_modules->modules[i].formatId == id;
    if (match) found = child;
  }
  WinEndEnumWindows(e);
  return found;
}

// Asks each document in turn to close. A reply of 1 means that it stays open: it is brought to the
// front, the rest are not asked, and the result is 0. Documents closed before it stay closed.
ULONG CloseAllImageFrames(HWND mainClient) {
  HENUM e = WinBeginEnumWindows(mainClient);
  ULONG result = 1;
  for (HWND child; (child = WinGetNextWindow(e));) {
    HWND client = WinWindowFromID(child, FID_CLIENT);
    if (!client) continue;
    if (LONGFROMMR(WinSendMsg(client, WM_CLOSE, nullptr, nullptr)) == 1) {
      WinSetActiveWindow(HWND_DESKTOP, child);
      result = 0;
      break;
    }
  }
  WinEndEnumWindows(e);
  return result;
}

ULONG CmdExit(HWND mainClient) {
  if (!CloseAllImageFrames(mainClient)) {
    // An earlier exit may still be waiting for the batch to end. The worker must not quit the
    // program now that a document stays open.
    IoCancelExit();
    return 1;
  }
  // With requests still queued, the worker posts WM_QUIT once the batch is closed, so it must not
  // be posted here as well.
  if (IoExitAfterBatch()) return 1;
  WinPostMsg(mainClient, WM_QUIT, nullptr, nullptr);
  return 1;
}

ULONG CmdClose(HWND mainClient) {
  return FindActiveImageFrame(mainClient) && CloseActiveImage(0) == DOC_OK ? 1 : 0;
}
