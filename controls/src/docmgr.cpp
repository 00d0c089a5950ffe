// The document list and the document frames' subclass. The list and the subclass run on the main
// thread, which owns the main client and every document frame.
#include "ks/docmgr.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "ks/recent.h"
#include "ks/winutil.h"

namespace {

// Each frame's procedure before ours: the frame class's, or a subclass made before registration.
std::unordered_map<HWND, PFNWP>& Previous() {
  static std::unordered_map<HWND, PFNWP> map;
  return map;
}

HWND MainFrameOf(HWND mainClient) { return WinQueryWindow(mainClient, QW_PARENT); }
// The list runs through the QWL_USER words: the main frame's holds the first document frame, each
// document frame's holds the next, and 0 ends it. That word has to stay free for the list.
HWND Next(HWND frame) { return HWND(WinQueryWindowPtr(frame, QWL_USER)); }
void SetNext(HWND frame, HWND next) { WinSetWindowPtr(frame, QWL_USER, reinterpret_cast<PVOID>(next)); }

std::vector<HWND> ListOf(HWND mainClient) {
  std::vector<HWND> out;
  for (HWND f = Next(MainFrameOf(mainClient)); f && out.size() < 0x10000; f = Next(f)) out.push_back(f);
  return out;
}

void Unlink(HWND frame) {
  HWND client = WinQueryWindow(frame, QW_PARENT);
  // Starting at the main frame means that removing the first document needs no case of its own. A
  // frame that is not in the list leaves it unchanged.
  for (HWND at = MainFrameOf(client), next; at; at = next) {
    next = Next(at);
    if (next == frame) {
      SetNext(at, Next(frame));
      return;
    }
  }
}

bool Minimized(HWND w) { return (WinQueryWindowULong(w, QWL_STYLE) & WS_MINIMIZED) != 0; }

MRESULT CallPrevious(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto it = Previous().find(hwnd);
  if (it != Previous().end()) return it->second(hwnd, msg, mp1, mp2);
  // A frame with no saved procedure gets the plain frame class's, so its messages are still
  // handled once the map entry is gone.
  CLASSINFO ci{};
  return WinQueryClassInfo(0, WC_FRAME, &ci) ? ci.pfnWindowProc(hwnd, msg, mp1, mp2) : nullptr;
}

// Rows of the tiling from the top: the top row has the fewest columns, later rows one more once
// the short rows are used up.
std::vector<LONG> TileRows(LONG n) {
  // r is the smallest number whose square holds n; columns then come off that square until t no
  // longer exceeds n. For n = 7: r = 3, t falls from 9 to 6, c to 2, and s = 2 rows stay short,
  // giving 2, 2, 3.
  LONG r = 1;
  while (r * r < n) ++r;
  LONG c = r, t = r * r, s = 0;
  while (n < t) {
    s = t - n;
    t -= c;
    --c;
  }
  std::vector<LONG> rows;
  for (LONG placed = 0; placed < n; placed += c) {
    rows.push_back(c);
    if (s-- == 1) ++c;
  }
  return rows;
}

void AddItem(HWND menu, USHORT id, PCSZ text, USHORT attr) {
  MENUITEM mi{MIT_END, MIS_TEXT, attr, id, 0, 0};
  WinSendMsg(menu, MM_INSERTITEM, &mi, MPFROMP(const_cast<PSZ>(text)));
}

}  // namespace

HWND FirstDocWindow(HWND mainClient) { return Next(MainFrameOf(mainClient)); }
HWND NextDocWindow(HWND frame) { return Next(frame); }

ULONG RegisterDocWindow(HWND frame) {
  HWND client = WinQueryWindow(frame, QW_PARENT);
  // A second subclassing would return our own procedure as the previous one, and CallPrevious
  // would then call back into it without end.
  if (!Previous().count(frame)) {
    PFNWP old = WinSubclassWindow(frame, DocFrameSubclassProc);
    if (old) Previous()[frame] = old;
  }
  WinPostMsg(client, XMM_UPDATEUI, MPFROMHWND(frame), nullptr);
  HWND main = MainFrameOf(client);
  // New frames go to the front. The frame must take over the old first link before the main
  // frame's word is overwritten, or the rest of the list would be lost.
  SetNext(frame, Next(main));
  SetNext(main, frame);
  return 0;
}

MRESULT EXPENTRY DocFrameSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = WinQueryWindow(hwnd, QW_PARENT);
  HWND main = MainFrameOf(client);
  switch (msg) {
    case WM_DESTROY: {
      WinPostMsg(client, XMM_UPDATEUI, nullptr, nullptr);
      // Unlinking comes while the window word with the next link can still be read; the saved
      // procedure is erased only after its last use in CallPrevious.
      Unlink(hwnd);
      MRESULT r = CallPrevious(hwnd, msg, mp1, mp2);
      Previous().erase(hwnd);
      return r;
    }
    case WM_ADJUSTWINDOWPOS:
      if (const auto* swp = static_cast<const SWP*>(PVOIDFROMMP(mp1))) {
        // Sent for minimizing or hiding, so the client hears of it before the change is carried
        // out; posted for restoring, so that the change need not wait for the client.
        if (swp->fl & (SWP_MINIMIZE | SWP_HIDE)) WinSendMsg(client, XMM_DOCMINIMIZED, MPFROMHWND(hwnd), nullptr);
        else if (swp->fl & SWP_RESTORE) WinPostMsg(client, XMM_DOCRESTORED, MPFROMHWND(hwnd), nullptr);
      }
      break;
    case WM_ACTIVATE: {
      MRESULT r = CallPrevious(hwnd, msg, mp1, mp2);
      if (SHORT1FROMMP(mp1)) WinSendMsg(client, XMM_UPDATEUI, MPFROMHWND(hwnd), nullptr);
      return r;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        // System command ids that arrive as WM_COMMAND act on the main frame, not on this
        // document; returning here keeps the document frame from handling them too.
        case SC_SIZE: case SC_MOVE: case SC_MINIMIZE: case SC_MAXIMIZE: case SC_CLOSE: case SC_RESTORE:
          WinSendMsg(main, WM_SYSCOMMAND, mp1, mp2);
          return nullptr;
        default: break;
      }
      break;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_SYSMENU || SHORT1FROMMP(mp1) == SC_APPMENU) {
        WinSendMsg(main, WM_SYSCOMMAND, mp1, mp2);
        return nullptr;
      }
      break;
    case WM_INITMENU: WinSendMsg(WinWindowFromID(hwnd, FID_CLIENT), msg, mp1, mp2); break;
    case WM_MENUSELECT: WinSendMsg(main, WM_MENUSELECT, MPFROMSHORT(SHORT1FROMMP(mp1)), nullptr); break;
    case WM_NEXTMENU:
      // Moving on from a menu leads to the main frame's system menu or action bar, chosen by mp2;
      // a minimized document keeps the previous procedure's answer.
      if (!Minimized(hwnd)) return MRFROMP(reinterpret_cast<PVOID>(WinWindowFromID(main, SHORT1FROMMP(mp2) ? FID_SYSMENU : FID_MENU)));
      break;
    default: break;
  }
  return CallPrevious(hwnd, msg, mp1, mp2);
}

ULONG ActivateDocWindow(HWND frame) {
  const bool minimized = Minimized(frame);
  // With the main frame minimized too, only the style bit is cleared: no restore or activation is
  // requested.
  if (minimized && Minimized(MainFrameOf(WinQueryWindow(frame, QW_PARENT)))) {
    WinSetWindowBits(frame, QWL_STYLE, 0, WS_MINIMIZED);
    return 0;
  }
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | (minimized ? SWP_RESTORE : 0));
  return 0;
}

ULONG ActivateDocWindowByIndex(HWND mainClient, ULONG n) {
  HWND f = FirstDocWindow(mainClient);
  for (ULONG i = 0; f && i < n; ++i) f = Next(f);
  return f ? ActivateDocWindow(f) : 0;
}

ULONG TileDocWindows(HWND mainClient) {
  const std::vector<HWND> docs = ListOf(mainClient);
  if (docs.empty()) return 0;  // nothing to place, and no column to divide by
  RECTL area;
  WinQueryWindowRect(mainClient, &area);
  const std::vector<LONG> rows = TileRows(LONG(docs.size()));
  const LONG r = LONG(rows.size()), h = area.yTop / r;
  size_t next = 0;
  for (LONG k = 0; k < r; ++k) {
    // Window coordinates rise from the bottom, so rows[0], the top row, gets the highest row
    // number. It also takes the height left over by the division: 100 in three rows gives 33, 33
    // and, at the top, 34. The last column takes spare width likewise.
    const LONG row = r - 1 - k, c = rows[size_t(k)], w = area.xRight / c;
    const LONG cy = row == r - 1 ? area.yTop - h * row : h;
    for (LONG col = 0; col < c && next < docs.size(); ++col) {
      const LONG cx = col == c - 1 ? area.xRight - w * col : w;
      WinSetWindowPos(docs[next++], 0, w * col, h * row, cx, cy, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
    }
  }
  return 0;
}

ULONG BuildWindowMenu(HWND mainClient, USHORT firstId, PCSZ listText) {
  HWND menu = FindSubmenuOfItem(mainClient, firstId);
  if (!menu) return 0xFFFF;
  for (USHORT id = firstId; id < firstId + KS_WINDOWMENU_ITEMS; ++id)
    WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), nullptr);
  const HWND active = WinQueryWindow(mainClient, QW_TOP);
  ULONG inserted = 0;
  bool checked = false;
  for (HWND f : ListOf(mainClient)) {
    // The last slot is kept for the list entry, which appears only when there are more windows
    // than the other slots can show. It carries the check mark when the active window is not among
    // those already listed.
    if (inserted == KS_WINDOWMENU_ITEMS - 1) {
      AddItem(menu, USHORT(firstId + inserted), listText, checked ? 0 : MIA_CHECKED);
      return inserted + 1;
    }
    char title[KS_WINDOWMENU_TITLE_MAX + 1] = "";
    WinQueryWindowText(f, sizeof title, title);
    char text[KS_WINDOWMENU_TITLE_MAX + 24];
    std::snprintf(text, sizeof text, "~%lu %s", static_cast<unsigned long>(inserted + 1), title);
    const bool on = f == active;
    checked = checked || on;
    AddItem(menu, USHORT(firstId + inserted), text, on ? MIA_CHECKED : 0);
    ++inserted;
  }
  if (inserted == 0) {
    AddItem(menu, firstId, listText, MIA_DISABLED);
    return 1;
  }
  return inserted;
}

ULONG CenterDialogOverOwner(HWND hwnd) {
  PlaceDialogOverOwner(hwnd);
  WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  return 0;
}

ULONG TrimSystemMenu(HWND menu) {
  // The item before the task manager has to be found before the deletions below shift the
  // positions. At position 0 there is no such item, and a negative answer means there is no task
  // manager entry.
  const SHORT task = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_TASKMANAGER, FALSE), nullptr));
  if (task > 0) {
    const SHORT before = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(task - 1), nullptr));
    if (before != MIT_ERROR) WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(before, FALSE), nullptr);
  }
  for (USHORT id : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_HIDE, SC_TASKMANAGER})
    WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), nullptr);
  return 0;
}
