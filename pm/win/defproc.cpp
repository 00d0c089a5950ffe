// The default window procedure.
#include "core/error.h"
#include "paint.h"
#include "pm/pmhelp.h"

using namespace pm::win;

namespace {

bool IsButtonMessage(ULONG msg) { return msg >= WM_BUTTONCLICKFIRST && msg <= WM_BUTTONCLICKLAST; }

}  // namespace

PM_EXTERN_C MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS:
      return DefWindowParams(hwnd, msg, static_cast<PWNDPARAMS>(mp1));

    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      if (hps) WinEndPaint(hps);
      return nullptr;
    }

    case WM_WINDOWPOSCHANGED: {
      // The size and move notices come from here, so a procedure that keeps this message to
      // itself gets neither.
      const SWP* pair = static_cast<const SWP*>(mp1);
      if (!pair) return nullptr;
      const SWP& now = pair[0];
      const SWP& old = pair[1];
      if (now.cx != old.cx || now.cy != old.cy)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(now.cx, now.cy));
      bool moveNotify = false;
      {
        Lock lk(Sys().lock);
        Window* w = Find(hwnd);
        moveNotify = w && (w->cls->style & CS_MOVENOTIFY);
      }
      if ((now.x != old.x || now.y != old.y) && moveNotify) WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
      return nullptr;
    }

    case WM_CHAR: {
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : MRFROMLONG(FALSE);
    }

    case WM_FOCUSCHANGE: {
      HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      if (parent && parent != HWND_DESKTOP && parent != HWND_OBJECT) return WinSendMsg(parent, msg, mp1, mp2);
      return nullptr;
    }

    case WM_MOUSEMOVE: {
      // The owner may choose the pointer shape, as controls let their owners do.
      HPOINTER ptr = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      if (owner) {
        USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
        ptr = HPOINTER(LONGFROMMR(WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(id), MPFROMLONG(ptr))));
      }
      WinSetPointer(HWND_DESKTOP, ptr);
      return MRFROMLONG(TRUE);
    }

    case WM_CONTROLPOINTER:
      return mp2;

    case WM_HITTEST:
      return MRFROMLONG(ULONG(LONG(WinIsWindowEnabled(hwnd) ? HT_NORMAL : HT_ERROR)));

    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;

    case WM_HELP:
      pm::hlp::DefaultHelp(hwnd, mp1, mp2);  // the help manager, when the window has an instance
      return nullptr;

    case WM_MENUSELECT:
      return MRFROMLONG(TRUE);  // the menu may post the item's command

    case WM_TRANSLATEACCEL: {
      // Up the parents, so the frames around the window try their tables.
      HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      if (parent && parent != HWND_DESKTOP && parent != HWND_OBJECT) return WinSendMsg(parent, msg, mp1, mp2);
      return MRFROMLONG(FALSE);
    }

    default:
      break;
  }
  if (IsButtonMessage(msg)) {
    // Unhandled clicks travel up to the parent, in its coordinates; a top-level window that gets
    // a press activates itself.
    HWND parent = 0;
    LONG x = 0, y = 0;
    {
      Lock lk(Sys().lock);
      Window* w = Find(hwnd);
      if (!w || IsRoot(w)) return nullptr;
      if (w->parent && !IsRoot(w->parent)) {
        parent = w->parent->hwnd;
        x = w->x;
        y = w->y;
      }
    }
    if (parent) {
      SHORT px = SHORT(SHORT(SHORT1FROMMP(mp1)) + x), py = SHORT(SHORT(SHORT2FROMMP(mp1)) + y);
      return WinSendMsg(parent, msg, MPFROM2SHORT(px, py), mp2);
    }
    bool press = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK ||
                 msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
    if (press && WinQueryActiveWindow(HWND_DESKTOP) != hwnd) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return nullptr;
  }
  return nullptr;
}
