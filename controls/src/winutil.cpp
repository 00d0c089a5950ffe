// Placing a dialog over its owner, trimming a frame's system menu, conditional cascades, a list
// box from a ";"-separated text, and the screen's resolution.
#include <string>
#include <string_view>

#include "ks/docmgr.h"
#include "ks/winutil.h"
#include "pm/pmdev.h"
#include "pm/pmgpidraw.h"

namespace {

// Window helpers that keep no state between calls. The public functions return 1 on every path, so
// the result does not tell a caller whether anything was done. Send serves the menu functions,
// which look an item up by position, then query it by id.
MRESULT Send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return WinSendMsg(h, msg, mp1, mp2); }

}  // namespace

// Coordinates are full 32-bit values: positions beyond 16 bits on a large desktop are not wrapped.
ULONG PlaceDialogOverOwner(HWND hwnd) {
  const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  SWP o, w;
  if (!owner || !WinQueryWindowPos(owner, &o) || !WinQueryWindowPos(hwnd, &w)) return 1;
  // The owner's place in the coordinates of the dialog's parent.
  POINTL at{o.x, o.y};
  WinMapWindowPoints(WinQueryWindow(owner, QW_PARENT), WinQueryWindow(hwnd, QW_PARENT), &at, 1);
  RECTL desk;
  WinQueryWindowRect(HWND_DESKTOP, &desk);

  LONG x = at.x + (o.cx - w.cx) / 2;
  if (x < 0) x = 0;
  if (x + w.cx > desk.xRight) x = desk.xRight - w.cx;
  // Puts the dialog's top just under the owner's title bar. With owner y 100 and height 400,
  // dialog height 200, title bar 20 and border 4, y is 276; a menu 20 high lowers it to 256.
  LONG y = at.y + o.cy - w.cy - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) -
           WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  if (WinWindowFromID(owner, FID_MENU)) y -= WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  if (y < 0) y = 0;
  // This test comes last, so a dialog taller than the desktop keeps its top visible: 500 on 480
  // gives y = -20.
  if (y + w.cy > desk.yTop) y = desk.yTop - w.cy;
  WinSetWindowPos(hwnd, 0, x, y, 0, 0, SWP_MOVE);
  return 1;
}

ULONG TrimFrameSystemMenu(HWND frame) {
  const HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  if (!sysmenu) return 1;
  // The system menu's first item holds the pull-down to be trimmed.
  const SHORT first = SHORT1FROMMR(Send(sysmenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0)));
  MENUITEM mi{};
  if (first == MIT_ERROR || !Send(sysmenu, MM_QUERYITEM, MPFROM2SHORT(first, FALSE), MPFROMP(&mi)) || !mi.hwndSubMenu)
    return 1;
  TrimSystemMenu(mi.hwndSubMenu);
  return 1;
}

ULONG MakeConditionalCascades(HWND menu) {
  const SHORT count = SHORT1FROMMR(Send(menu, MM_QUERYITEMCOUNT));
  for (SHORT pos = 0; pos < count; ++pos) {
    const SHORT id = SHORT1FROMMR(Send(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos)));
    MENUITEM mi{};
    if (!Send(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi))) continue;
    // MIS_STATIC on a submenu item marks it for conversion. The bit is cleared afterwards, so a
    // second call passes over items already converted.
    if (!mi.hwndSubMenu || !(mi.afStyle & MIS_STATIC)) continue;
    WinSetWindowBits(mi.hwndSubMenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    mi.afStyle &= USHORT(~MIS_STATIC);
    Send(menu, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&mi));
  }
  return 1;
}

ULONG FillListFromItemText(HWND dialog, ULONG textId, ULONG listId) {
  char text[256] = "";
  WinQueryDlgItemText(dialog, textId, sizeof text, text);
  const HWND list = WinWindowFromID(dialog, listId);
  std::string_view rest(text);
  // Empty parts become rows too: "a;b;" gives "a", "b" and an empty row, and an empty text gives
  // one empty row. Text beyond the 255 characters that fit the buffer is not listed.
  for (;;) {
    const size_t semi = rest.find(';');
    const std::string part(rest.substr(0, semi));
    (void)WinInsertLboxItem(list, LIT_END, part.c_str());
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return 1;
}

ULONG QueryScreenResolution(PLONG x, PLONG y) {
  const HPS hps = WinGetScreenPS(HWND_DESKTOP);
  LONG caps[2] = {};  // vertical, then horizontal
  DevQueryCaps(GpiQueryDevice(hps), CAPS_VERTICAL_RESOLUTION, 2, caps);
  WinReleasePS(hps);
  // Either pointer may be null when the caller wants just one value.
  if (x) *x = caps[1];
  if (y) *y = caps[0];
  return 1;
}
