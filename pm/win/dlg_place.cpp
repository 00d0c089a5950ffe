// Where the layer's own dialogs (message boxes, job properties) first appear.
#include <algorithm>

#include "win/dlg_internal.h"

namespace pm::dlg {

// Centres a dialog over the visible top-level window that holds its owner, or on the screen when
// there is none, working in screen coordinates and converting to the parent's only for the final
// move.
void CentreOverOwner(HWND dlg, HWND owner) {
  SWP swp;
  WinQueryWindowPos(dlg, &swp);
  const RECTL screen{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
  HWND top = owner;
  while (top && WinQueryWindow(top, QW_PARENT) != HWND_DESKTOP) top = WinQueryWindow(top, QW_PARENT);
  RECTL over = screen;
  if (top && WinIsWindowVisible(top)) {
    WinQueryWindowRect(top, &over);
    WinMapWindowPoints(top, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&over), 2);
  }
  // On a 1024-wide screen, a 300-wide dialog over a window from 900 to 1020 computes 810 and is
  // clamped to 724.
  POINTL p{std::clamp<LONG>((over.xLeft + over.xRight - swp.cx) / 2, 0, std::max<LONG>(0, screen.xRight - swp.cx)),
           std::clamp<LONG>((over.yBottom + over.yTop - swp.cy) / 2, 0, std::max<LONG>(0, screen.yTop - swp.cy))};
  const HWND parent = WinQueryWindow(dlg, QW_PARENT);
  if (parent && parent != HWND_DESKTOP) WinMapWindowPoints(HWND_DESKTOP, parent, &p, 1);
  WinSetWindowPos(dlg, HWND_TOP, p.x, p.y, 0, 0, SWP_MOVE | SWP_ZORDER);
}

}  // namespace pm::dlg
