/*
 * Implements three window classes: a box that lays out its children in a row, a sunken text field,
 * and a button showing one choice of a semicolon-separated text. MakePart stores a design width in
 * each window, and LayOutRow reads it back when a group is resized. Button mouse messages go
 * through TrackPress, whose result becomes a stored pressed flag, menu-select messages to the
 * owner of the button's parent, and a command to that parent. RegisterParts has to succeed before
 * MakePart can create a window of these classes.
 */
#include "info_parts.h"

#include <cstring>
#include <string>

#include "bevel.h"
#include "ks/info.h"
#include "press.h"

namespace ks::info {
namespace {

void PaintBox(HWND hwnd, bool sunken, PCSZ text, ULONG align) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  Draw3DBox(hps, r, sunken);
  if (text && *text) {
    RECTL t{r.xLeft + 2, r.yBottom + 1, r.xRight - 2, r.yTop - 1};
    WinDrawText(hps, -1, text, &t, SYSCLR_MENUTEXT, SYSCLR_BUTTONMIDDLE, align | DT_VCENTER);
  }
  WinEndPaint(hps);
}

// Text beyond 255 characters is cut. For a button this applies to the whole choice list, before
// ChoiceText splits it.
std::string TextOf(HWND hwnd) {
  char buf[256] = "";
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

// A new text is shown at once.
MRESULT SetTextAndRedraw(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  MRESULT r = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return r;
}

MRESULT EXPENTRY GroupProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SIZE: {
      const LONG cy = SHORT2FROMMP(mp2);
      // The row starts 2 pixels in from the left and bottom and leaves 3 above: a group 25 high
      // gives children 20 high.
      LayOutRow(hwnd, 2, 2, cy - 2 - 3, 1, 2);
      return nullptr;
    }
    case WM_PAINT: PaintBox(hwnd, false, nullptr, 0); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT EXPENTRY FieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: WinSetWindowULong(hwnd, kFieldValue, ULONG(INFO_VALUE_BLANK)); break;
    case WM_PAINT: {
      const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      // The INFOS_ bits go to WinDrawText as they are, so they must keep the values of the DT_
      // alignment flags.
      PaintBox(hwnd, true, TextOf(hwnd).c_str(), style & (INFOS_CENTER | INFOS_RIGHT));
      return nullptr;
    }
    case WM_SETWINDOWPARAMS: return SetTextAndRedraw(hwnd, mp1, mp2);
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: {
      bool down = WinQueryWindowUShort(hwnd, kButtonDown) != 0;
      const PressResult p = TrackPress(hwnd, msg, mp1, false, false, down);
      HWND owner = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_OWNER);
      const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
      if (p.changed) {
        WinSetWindowUShort(hwnd, kButtonDown, down);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // Only a highlight that comes on is announced; sliding off the pressed button redraws it
        // but sends nothing.
        if (down) WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, 0), MPFROMHWND(WinQueryWindow(hwnd, QW_PARENT)));
      }
      if (p.released)
        WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(0xFFFF, 0), MPFROMHWND(WinQueryWindow(hwnd, QW_PARENT)));
      if (p.click)
        WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
      // Moves go on to the default procedure, which takes care of the pointer shape; button
      // messages count as handled.
      if (msg == WM_MOUSEMOVE) break;
      return MRFROMLONG(TRUE);
    }
    case WM_PAINT: {
      char part[64];
      ChoiceText(TextOf(hwnd).c_str(), WinQueryWindowUShort(hwnd, kButtonChoice), part, sizeof part);
      PaintBox(hwnd, WinQueryWindowUShort(hwnd, kButtonDown) != 0, part, DT_CENTER);
      return nullptr;
    }
    case WM_SETWINDOWPARAMS: return SetTextAndRedraw(hwnd, mp1, mp2);
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

BOOL RegisterParts(HAB hab) {
  // Buttons keep their pressed state in a word of their own after the design width.
  return WinRegisterClass(hab, kGroupClass, GroupProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, kWords) &&
         WinRegisterClass(hab, kFieldClass, FieldProc, CS_SIZEREDRAW, kWords) &&
         WinRegisterClass(hab, kButtonClass, ButtonProc, CS_SIZEREDRAW | CS_SYNCPAINT, kWords + 4);
}

HWND MakePart(HWND parent, PCSZ cls, USHORT id, ULONG style, LONG width, PCSZ text) {
  // HWND_BOTTOM puts each new window behind its siblings, so LayOutRow's enumeration, which runs
  // from the top, meets them in creation order.
  HWND w = WinCreateWindow(parent, cls, text, WS_VISIBLE | style, 0, 0, std::max<LONG>(width, 1), 1, parent,
                           HWND_BOTTOM, id, nullptr, nullptr);
  if (w) WinSetWindowULong(w, kDesignWidth, ULONG(width));
  return w;
}

void LayOutRow(HWND parent, LONG x, LONG y, LONG height, LONG gap, LONG trail) {
  RECTL r;
  WinQueryWindowRect(parent, &r);
  HENUM e = WinBeginEnumWindows(parent);
  for (HWND child; (child = WinGetNextWindow(e)) != 0;) {
    LONG cx = LONG(WinQueryWindowULong(child, kDesignWidth));
    // With a parent 200 wide, x 53 and trail 2, a stretching child gets 145. Children after it
    // start beyond that space, so it belongs last.
    if (cx == 0 || (WinQueryWindowULong(child, QWL_STYLE) & INFOS_STRETCH)) cx = r.xRight - x - trail;
    cx = std::max<LONG>(cx, 0);
    WinSetWindowPos(child, 0, x, y, cx, std::max<LONG>(height, 0), SWP_MOVE | SWP_SIZE);
    x += cx + gap;
  }
  WinEndEnumWindows(e);
}

void ChoiceText(PCSZ text, ULONG n, char* out, size_t size) {
  std::string s(text ? text : "");
  size_t at = 0;
  // For "a;b;c" and n = 1, `at` moves from 0 to 2, and the part runs up to the next separator:
  // "b".
  for (ULONG i = 0; i < n && at != std::string::npos; ++i) {
    at = s.find(';', at);
    if (at != std::string::npos) ++at;
  }
  std::string part = at == std::string::npos ? "" : s.substr(at, s.find(';', at) - at);
  std::snprintf(out, size, "%s", part.c_str());
}

}  // namespace ks::info
