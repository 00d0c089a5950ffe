// The tools window: a small frame on the desktop whose client is a tool bar of the document
// tools; its buttons go to the active document, its layout is a row or a column.
#include <algorithm>
#include <array>

#include "ks/docmgr.h"
#include "ks/smi.h"
#include "orv/app_state.h"
#include "orv/ids.h"
#include "orv/program.h"
#include "pm/pmframe.h"
#include "pm/pmhelp.h"

namespace {

// The tools window is a frame with a tool bar as client, both subclassed. The frame procedure
// forwards clicks with button 2 and tracking queries to the client procedure, which handles
// layout, help and closing itself and sends other commands to the active image frame, dropping
// them if there is none. The frame's former procedure is kept in this one variable, which suffices
// because OpenToolsWindow activates an open window instead of making a second.
PFNWP g_toolsFramePrevious = nullptr;

// The tool buttons whose options a click with mouse button 2 opens.
constexpr std::array<USHORT, 13> kToolsWithOptions = {
    IDM_TOOL_AIRBRUSH, IDM_TOOL_BRIGHTEN, IDM_TOOL_BRUSH, IDM_TOOL_CONTRAST, IDM_TOOL_CLONE,
    IDM_TOOL_ERASER,   IDM_TOOL_SMUDGE,   IDM_TOOL_FILL,  IDM_TOOL_LINE,     IDM_TOOL_PEN,
    IDM_TOOL_SHARPEN,  IDM_TOOL_COLORSWAP, IDM_TOOL_UNDO};

// Layout and TrackInfo both add this height for the title, so that the laid out size and the
// smallest tracking size agree. A menu height of 24 gives 19.
LONG SmallTitleExtra() { return WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) - 5; }

void ButtonSize(HWND bar, ULONG* w, ULONG* h) {
  ULONG size[2] = {};
  WinSendMsg(bar, XMM_SMI_QUERYSIZE, MPFROMP(size), nullptr);
  *w = size[0];
  *h = size[1];
}

void Layout(HWND client, USHORT command) {
  HWND frame = WinQueryWindow(client, QW_PARENT);
  HWND sys = WinWindowFromID(frame, FID_SYSMENU);
  // IDM_LAYOUT means to arrange again as before. The check marks in the system menu are the only
  // record of the direction; with no row mark it is a column.
  if (command == IDM_LAYOUT) command = WinIsMenuItemChecked(sys, IDM_LAYOUT_ROW) ? IDM_LAYOUT_ROW : IDM_LAYOUT_COLUMN;
  const bool row = command == IDM_LAYOUT_ROW;
  WinCheckMenuItem(sys, IDM_LAYOUT_ROW, row);
  WinCheckMenuItem(sys, IDM_LAYOUT_COLUMN, !row);
  ULONG w = 0, h = 0;
  ButtonSize(client, &w, &h);
  const ULONG n = LONGFROMMR(WinSendMsg(client, XMM_SMI_QUERYCOUNT, nullptr, nullptr));
  SIZEL s = ToolsLayoutSize(row, n, w, h);
  const LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  // From bar size to frame size: ten buttons of 32 by 32 in a column need 36 by 342; with borders
  // of 4 and a title extra of 19 the frame is 44 by 369. On a screen of 1024 by 768 it is centred
  // at 490, 199, wherever it stood before.
  s.cx += 2 * bx;
  s.cy += SmallTitleExtra() + 2 * by;
  const LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - s.cx) / 2;
  const LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.cy) / 2;
  WinSetWindowPos(frame, HWND_TOP, x, y, s.cx, s.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
}

void TrackInfo(HWND client, USHORT flags, PTRACKINFO ti) {
  ULONG w = 0, h = 0;
  ButtonSize(client, &w, &h);
  const LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  // The smallest frame still shows one button, and sizing moves in steps of a button plus its gap
  // of 2, so a button 32 wide gives steps of 34.
  ti->ptlMinTrackSize.x = LONG(w) + 2 * bx;
  ti->ptlMinTrackSize.y = LONG(h) + SmallTitleExtra() + 2 * by;
  ti->cxGrid = LONG(w) + 2;
  ti->cyGrid = LONG(h) + 2;
  // TF_MOVE is the combination of all four edge flags, so sizing by one edge also sets part of it.
  // Only the comparison with the full mask tells a move, which stays free of the grid, from
  // sizing.
  if ((flags & TF_MOVE) != TF_MOVE) ti->fs |= TF_GRID;
}

// The frame keeps its own tracking rules and lets the client adjust them; the bar's clicks with
// button 2 reach its owner, the frame, and go on to the client.
MRESULT EXPENTRY ToolsFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == XMM_SMI_CLICK2) return WinSendMsg(WinWindowFromID(hwnd, FID_CLIENT), msg, mp1, mp2);
  // The former procedure runs first and fills the TRACKINFO; the client then changes the same
  // structure through mp2. In the other order the frame would overwrite the client's values.
  MRESULT r = g_toolsFramePrevious(hwnd, msg, mp1, mp2);
  if (msg == WM_QUERYTRACKINFO) WinSendMsg(WinWindowFromID(hwnd, FID_CLIENT), msg, mp1, mp2);
  return r;
}

}  // namespace

SIZEL ToolsLayoutSize(bool row, ULONG n, ULONG w, ULONG h) {
  // Each button takes a gap of 2, with 2 more at the end and 4 across. Three buttons of 32 by 32
  // in a row give 104 by 36.
  if (row) return SIZEL{LONG((w + 2) * n + 2), LONG(h + 4)};
  return SIZEL{LONG(w + 4), LONG((h + 2) * n + 2)};
}

MRESULT EXPENTRY ToolsClientSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id == IDM_LAYOUT || id == IDM_LAYOUT_ROW || id == IDM_LAYOUT_COLUMN) {
        Layout(hwnd, id);
      } else if (HWND doc = FindActiveImageFrame(g_mainClient)) {
        WinSendMsg(doc, WM_COMMAND, mp1, mp2);
      }
      return nullptr;
    }
    case XMM_SMI_CLICK2: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id == IDM_HELP_GENERAL) {
        if (g_helpInstance) WinSendMsg(g_helpInstance, HM_DISPLAY_HELP, nullptr, nullptr);
      } else if (std::find(kToolsWithOptions.begin(), kToolsWithOptions.end(), id) != kToolsWithOptions.end()) {
        // The command is IDM_TOOLOPTIONS, and mp2 carries the id of the clicked tool, where
        // WM_COMMAND normally has its source.
        if (HWND doc = FindActiveImageFrame(g_mainClient))
          WinSendMsg(doc, WM_COMMAND, MPFROMSHORT(IDM_TOOLOPTIONS), MPFROMSHORT(id));
      }
      return nullptr;
    }
    case WM_QUERYTRACKINFO:
      TrackInfo(hwnd, SHORT1FROMMP(mp1), static_cast<PTRACKINFO>(PVOIDFROMMP(mp2)));
      return nullptr;
    case WM_CLOSE: {
      HWND frame = WinQueryWindow(hwnd, QW_PARENT);
      // Saved while the frame still exists, with 0 where EndProgram passes 1 for a window still
      // open. g_toolsFrame is not cleared here; users test it with IsOpen.
      SaveWindowPos(frame, "PosTools", 0);
      WinDestroyWindow(frame);
      return nullptr;
    }
    case WM_REALIZEPALETTE: return nullptr;
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(IDH_KEYS);
    default: {
      // The bar's own procedure is looked up from its class instead of being kept from the
      // subclassing. The zeroed structure makes a failed query fall back to WinDefWindowProc.
      CLASSINFO ci{};
      WinQueryClassInfo(0, KS_SMI_CLASS, &ci);
      return ci.pfnWindowProc ? ci.pfnWindowProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
  }
}

void OpenToolsWindow(HWND mainClient) {
  if (IsOpen(g_toolsFrame)) {
    WinSetActiveWindow(HWND_DESKTOP, g_toolsFrame);
    return;
  }
  ShowWaitPointer(true);
  char title[ORV_PATH_MAX] = "";
  WinLoadString(0, g_languageModule, IDS_TOOLS_TITLE, sizeof title, title);
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_NOBYTEALIGN;
  fcd.hmodResources = g_languageModule;
  fcd.idResources = ID_TOOLSFRAME;
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, title, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, ID_TOOLSFRAME, &fcd,
                               nullptr);
  SMICDATA cd{g_languageModule, ID_TOOLS_TEMPLATE};
  HWND client = frame ? WinCreateWindow(frame, KS_SMI_CLASS, nullptr, WS_VISIBLE | WS_SYNCPAINT | SMS_LARGEIMAGES, 0, 0, 0, 0, frame,
                                        HWND_BOTTOM, FID_CLIENT, &cd, nullptr)
                      : NULLHANDLE;
  // Either creation may have failed. The frame is removed if it exists, the pointer is restored,
  // and g_toolsFrame keeps its earlier value.
  if (!client) {
    if (frame) WinDestroyWindow(frame);
    ShowWaitPointer(false);
    return;
  }
  g_toolsFrame = frame;
  WinSetOwner(frame, mainClient);
  WinSubclassWindow(client, ToolsClientSubclassProc);
  // The result must be stored before the frame gets its next message, as ToolsFrameSubclassProc
  // calls it without testing for null.
  g_toolsFramePrevious = WinSubclassWindow(frame, ToolsFrameSubclassProc);
  if (g_helpInstance) WinAssociateHelpInstance(g_helpInstance, frame);
  WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(fcd.flCreateFlags), nullptr);
  // A restored window keeps its stored size. Without one the frame still has size 0, and the
  // posted IDM_LAYOUT sizes, centres and shows it.
  if (!RestoreWindowPos(frame, "PosTools", FALSE)) WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_LAYOUT), nullptr);
  WinSendMsg(mainClient, XMM_UPDATEUI, MPFROMHWND(FindActiveImageFrame(mainClient)), nullptr);
  ShowWaitPointer(false);
}
