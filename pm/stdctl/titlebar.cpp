// The title bar (WC_TITLEBAR): the frame's title in the active or inactive colours, moving the
// frame when dragged and maximising or restoring it on a double click.
#include <algorithm>
#include <string>

#include "win/frame_int.h"

namespace pm::frame {
namespace {

// Paints a frame's title and turns mouse actions on it into requests to the frame, its parent
// window. A small record per window, made at WM_CREATE and dropped at WM_DESTROY, holds only
// whether the title is highlighted. TBM_SETHILITE changes that flag and Paint picks the colours
// from it. Moving, maximising and restoring are left to the frame, which is sent or posted a
// message.
struct TitleData {
  bool hilite = false;
};

Records<TitleData>& Titles() {
  static Records<TitleData> r;
  return r;
}

void Paint(HWND hwnd, const TitleData& td) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  if (!hps) return;
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  WinFillRect(hps, &r, td.hilite ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
  Bevel(hps, r, 1, true);
  char text[256];
  // The buffer holds 255 characters and the terminator, so a longer title is cut.
  LONG n = WinQueryWindowText(hwnd, sizeof text, text);
  if (n > 0) {
    std::string s(text, size_t(n));
    // The title is shown as written; a "~" is not a mnemonic here.
    std::string shown;
    for (char c : s) shown += c == '~' ? std::string("~~") : std::string(1, c);
    LONG w = TextWidth(hps, shown);
    // The title is centred but starts no further left than 4: in a bar 200 wide, a text of 100
    // starts at 50, and one of 300 would start at -50 and is moved to 4.
    LONG x = std::max<LONG>(4, (r.xRight - w) / 2);
    DrawTextLine(hps, shown, x, r.yBottom, r.yTop, td.hilite ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
  }
  WinEndPaint(hps);
}

void ActivateFrame(HWND frame) {
  HWND f = WinQueryFocus(HWND_DESKTOP);
  // When the focus is already inside this frame it stays on the child that has it.
  if (f && WinIsChild(f, frame)) return;
  if (WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP) WinSetActiveWindow(HWND_DESKTOP, frame);
  else WinSetFocus(HWND_DESKTOP, frame);
}

}  // namespace

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    Titles().Make(hwnd);
    return nullptr;
  }
  auto td = Titles().Get(hwnd);
  if (!td) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  switch (msg) {
    case WM_DESTROY: Titles().Drop(hwnd); return nullptr;
    case TBM_SETHILITE: {
      bool on = SHORT1FROMMP(mp1) != 0;
      // Repeating the present state causes no repaint.
      if (on != td->hilite) {
        td->hilite = on;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    }
    case TBM_QUERYHILITE: return MRFROMLONG(td->hilite ? TRUE : FALSE);
    case WM_SETWINDOWPARAMS: {
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_PAINT: Paint(hwnd, *td); return nullptr;
    case WM_BUTTON1DOWN:
      ActivateFrame(frame);
      // A maximised frame is not dragged, though the click still activates it.
      if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED)) {
        // The press position is stored before the send, since tracking begins inside that call.
        SetTrackOrigin(hwnd, mp1);
        WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
      const bool maximized = WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED;
      HWND mm = WinWindowFromID(frame, FID_MINMAX);
      // Restoring needs no check, but maximising is asked for only if the frame's min/max control
      // has that item.
      if (maximized || (mm && MenuHasItem(mm, SC_MAXIMIZE, nullptr)))
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(maximized ? SC_RESTORE : SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: ActivateFrame(frame); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::frame
