// Command 340: the document frame just large enough for the view, inside the main window and
// centred in it.
#include <algorithm>

#include "document_internal.h"

// Adds the sizing borders, title bar and scroll bars to the view's size, cuts the sum to the space
// the main client offers and sets the frame's place and size in one call. While the main window is
// minimized, that space is worked out from its saved restore size instead of the client's
// rectangle. The frame is activated only if the main window is the active one.
void FitFrameToImage(HWND hwnd) {
  using namespace orvdoc;
  auto sys = [](LONG id) { return WinQuerySysValue(HWND_DESKTOP, id); };
  const LONG bx = sys(SV_CXSIZEBORDER), by = sys(SV_CYSIZEBORDER);
  SWP view{};
  WinQueryWindowPos(DocumentView(hwnd), &view);
  LONG cx = view.cx - 1 + 2 * bx + sys(SV_CXVSCROLL);
  LONG cy = view.cy - 1 + 2 * by + sys(SV_CYTITLEBAR) + sys(SV_CYHSCROLL);

  const HWND frame = Frame(hwnd), mainClient = DocumentMainClient(hwnd);
  const HWND mainFrame = WinQueryWindow(mainClient, QW_PARENT);
  const bool minimized = WinQueryWindowULong(mainFrame, QWL_STYLE) & WS_MINIMIZED;
  LONG availableX = 0, availableY = 0;
  if (minimized) {
    availableX = LONG(WinQueryWindowUShort(mainFrame, QWS_CXRESTORE)) - 2 * bx;
    availableY = LONG(WinQueryWindowUShort(mainFrame, QWS_CYRESTORE)) - 2 * by - sys(SV_CYTITLEBAR) - 3 * sys(SV_CYMENU) - 9;
  } else {
    RECTL r{};
    WinQueryWindowRect(mainClient, &r);
    availableX = r.xRight - r.xLeft;
    availableY = r.yTop - r.yBottom;
  }
  cx = std::min(cx, availableX);
  cy = std::min(cy, availableY);
  const LONG x = (availableX - cx) / 2;
  LONG y = (availableY - cy) / 2;
  if (minimized) y -= availableY;

  const bool active = WinQueryActiveWindow(HWND_DESKTOP) == mainFrame;
  WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | (active ? SWP_ACTIVATE : 0));
  // Names the frame as the window that gets the focus when the main window is next activated,
  // without taking activation from another window now.
  if (!active) WinSetWindowULong(mainFrame, QWL_HWNDFOCUSSAVE, ULONG(frame));
}
