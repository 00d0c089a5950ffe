// The scroll bar (WC_SCROLLBAR): range, position and thumb size, and WM_VSCROLL / WM_HSCROLL to
// the owner for the arrows, the page areas, dragging the thumb and the keys. The owner moves the
// thumb (SBM_SETPOS); with SBS_AUTOTRACK the thumb follows the pointer while it is dragged.
#include <algorithm>

#include "win/frame_int.h"

namespace pm::frame {
namespace {

enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// While the thumb is dragged, dragPos is where it is drawn and pos is the position the owner has
// accepted; with SBS_AUTOTRACK the drag moves both. visible and total matter only as a ratio.
struct SbData {
  SHORT first = 0, last = 0, pos = 0;
  SHORT visible = 0, total = 0;
  Part pressed = kNone;
  bool dragging = false;
  SHORT dragPos = 0;
  LONG grab = 0;  // pointer offset inside the thumb when the drag began
  bool keyScroll = false;
};

// One table serves all scroll bars, keyed by window handle; WM_CREATE adds a record and WM_DESTROY
// drops it.
Records<SbData>& Bars() {
  static Records<SbData> r;
  return r;
}

bool Vertical(HWND h) { return WinQueryWindowULong(h, QWL_STYLE) & SBS_VERT; }
// A range of a single position counts as empty too. Measure relies on this test to keep its
// division by last - first away from zero.
bool Empty(const SbData& d) { return d.last <= d.first; }

struct Geometry {
  LONG length = 0, breadth = 0;  // along and across the bar
  LONG arrow = 0;
  LONG thumbStart = 0, thumbLen = 0;  // from the start (the top, or the left)
};

// Example: a vertical bar 200 long and 20 wide has arrows of 20 and a track of 160. With visible
// 25 of total 100 the thumb is 40, leaving room of 120; in a range of 0 to 75, pos 25 puts its
// start at 20 + 120 * 25 / 75 = 60.
Geometry Measure(HWND h, const SbData& d, SHORT pos) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  Geometry g;
  const bool v = Vertical(h);
  g.length = v ? r.yTop : r.xRight;
  g.breadth = v ? r.xRight : r.yTop;
  // Arrows are square until the bar is shorter than two of them, then they share its length.
  g.arrow = std::min(g.breadth, g.length / 2);
  LONG track = g.length - 2 * g.arrow;
  // With nothing to scroll or no track, thumbLen stays 0, and Paint draws no thumb.
  if (Empty(d) || track <= 0) return g;
  // This length stands when no thumb size has been set.
  g.thumbLen = g.arrow;
  if (d.visible > 0 && d.total > 0) g.thumbLen = std::clamp<LONG>(LONG(int64_t(track) * d.visible / d.total), 8, track);
  g.thumbLen = std::min(g.thumbLen, track);
  LONG room = track - g.thumbLen;
  g.thumbStart = g.arrow + LONG(int64_t(room) * (pos - d.first) / (d.last - d.first));
  return g;
}

// From the start of the bar to a point of the window.
LONG Along(HWND h, const Geometry& g, LONG x, LONG y) { return Vertical(h) ? g.length - 1 - y : x; }

Part HitPart(HWND h, const SbData& d, LONG x, LONG y) {
  Geometry g = Measure(h, d, d.dragging ? d.dragPos : d.pos);
  // Along turns y over for a vertical bar, as y grows upwards: in a bar 200 long the top row, y
  // 199, gives 0. Only the distance along the bar is tested, not the place across it.
  LONG a = Along(h, g, x, y);
  if (a < g.arrow) return kLineUp;
  if (a >= g.length - g.arrow) return kLineDown;
  // The arrows are tested before this, so they are hit even when the range is empty.
  if (Empty(d)) return kNone;
  if (a < g.thumbStart) return kPageUp;
  if (a >= g.thumbStart + g.thumbLen) return kPageDown;
  return kThumb;
}

RECTL PartRect(HWND h, LONG from, LONG to, const Geometry& g) {
  // from and to count from the top, so they swap when turned into y values: 0 to 20 in a bar 200
  // long is y 180 to 200.
  if (Vertical(h)) return RECTL{0, g.length - to, g.breadth, g.length - from};
  return RECTL{from, 0, to, g.breadth};
}

void Paint(HWND h, const SbData& d) {
  HPS hps = WinBeginPaint(h, 0, nullptr);
  if (!hps) return;
  Geometry g = Measure(h, d, d.dragging ? d.dragPos : d.pos);
  const bool v = Vertical(h);
  const bool enabled = !Empty(d) && WinIsWindowEnabled(h);
  RECTL all = PartRect(h, 0, g.length, g);
  WinFillRect(hps, &all, SYSCLR_SCROLLBAR);
  LONG ink = enabled ? SYSCLR_BUTTONDARK : SYSCLR_MENUDISABLEDTEXT;
  RECTL up = PartRect(h, 0, g.arrow, g), down = PartRect(h, g.length - g.arrow, g.length, g);
  for (int k = 0; k < 2; ++k) {
    RECTL& b = k ? down : up;
    WinFillRect(hps, &b, SYSCLR_BUTTONMIDDLE);
    bool sunk = d.pressed == (k ? kLineDown : kLineUp);
    Bevel(hps, b, 1, !sunk);
    // The last number picks the direction: 0 up, 1 down, 2 left, 3 right.
    DrawArrow(hps, b, v ? (k ? 1 : 0) : (k ? 3 : 2), ink);
  }
  if (enabled && g.thumbLen > 0) {
    RECTL t = PartRect(h, g.thumbStart, g.thumbStart + g.thumbLen, g);
    WinFillRect(hps, &t, SYSCLR_BUTTONMIDDLE);
    Bevel(hps, t, 2, true);
  }
  WinEndPaint(hps);
}

void Notify(HWND h, USHORT cmd, SHORT pos) {
  HWND owner = WinQueryWindow(h, QW_OWNER);
  if (!owner) return;
  // WinSendMsg returns after the owner has handled the message, so an SBM_SETPOS sent from its
  // handler has already changed pos when the caller goes on.
  WinSendMsg(owner, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(WinQueryWindowUShort(h, QWS_ID)),
             MPFROM2SHORT(USHORT(pos), cmd));
}

USHORT CommandOf(Part p) {
  switch (p) {
    case kLineUp: return SB_LINEUP;
    case kLineDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    case kPageDown: return SB_PAGEDOWN;
    default: return 0;
  }
}

// pos comes in as LONG so that a value beyond the SHORT range is limited before it is narrowed,
// not after.
SHORT Clamp(const SbData& d, LONG pos) {
  if (Empty(d)) return d.first;
  return SHORT(std::clamp<LONG>(pos, d.first, d.last));
}

void EndPress(HWND h, SbData& d) {
  // Both values are saved first because the press is cleared before the owner hears of it;
  // whatever the owner then does meets a bar at rest.
  const bool dragging = d.dragging;
  const SHORT dragPos = d.dragPos;
  d.pressed = kNone;
  d.dragging = false;
  WinStopTimer(WinQueryAnchorBlock(h), h, TID_SCROLL);
  if (WinQueryCapture(HWND_DESKTOP) == h) WinSetCapture(HWND_DESKTOP, 0);
  WinInvalidateRect(h, nullptr, FALSE);
  if (dragging) Notify(h, SB_SLIDERPOSITION, dragPos);
  // pos is read after SB_SLIDERPOSITION has been handled, so SB_ENDSCROLL carries the position the
  // owner settled on.
  Notify(h, SB_ENDSCROLL, d.pos);
}

}  // namespace

MRESULT EXPENTRY ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto d = Bars().Make(hwnd);
    // Control data that is missing or too short is ignored, which leaves the range 0 to 0 and the
    // bar empty.
    if (const auto* cd = static_cast<const SBCDATA*>(mp1); cd && cd->cb >= sizeof(SBCDATA)) {
      d->first = cd->posFirst;
      d->last = cd->posLast;
      // Clamp reads first and last, so the range has to be set before the position, here and in
      // SBM_SETSCROLLBAR.
      d->pos = Clamp(*d, cd->posThumb);
      d->visible = cd->cVisible;
      d->total = cd->cTotal;
    }
    return nullptr;
  }
  auto d = Bars().Get(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: Bars().Drop(hwnd); return nullptr;
    case SBM_SETSCROLLBAR:
      d->first = SHORT(SHORT1FROMMP(mp2));
      d->last = SHORT(SHORT2FROMMP(mp2));
      d->pos = Clamp(*d, SHORT(SHORT1FROMMP(mp1)));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    // The owner is not notified of a position it sets, and an unchanged position causes no
    // repaint.
    case SBM_SETPOS: {
      SHORT p = Clamp(*d, SHORT(SHORT1FROMMP(mp1)));
      if (p != d->pos) {
        d->pos = p;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    }
    case SBM_QUERYPOS: return MRFROMSHORT(USHORT(d->pos));
    case SBM_QUERYRANGE: return MRFROM2SHORT(USHORT(d->first), USHORT(d->last));
    case SBM_SETTHUMBSIZE:
      d->visible = SHORT(SHORT1FROMMP(mp1));
      d->total = SHORT(SHORT2FROMMP(mp1));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case WM_ENABLE:
    case WM_SIZE: WinInvalidateRect(hwnd, nullptr, FALSE); return nullptr;
    case WM_PAINT: Paint(hwnd, *d); return nullptr;

    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
      LONG x = SHORT1FROMMP_S(mp1), y = SHORT2FROMMP_S(mp1);
      Part p = HitPart(hwnd, *d, x, y);
      if (p == kNone || (Empty(*d) && p != kLineUp && p != kLineDown)) return MRFROMLONG(TRUE);
      d->pressed = p;
      // The capture brings the moves and the button release here even when the pointer has left
      // the bar; EndPress gives it back.
      WinSetCapture(HWND_DESKTOP, hwnd);
      if (p == kThumb) {
        Geometry g = Measure(hwnd, *d, d->pos);
        d->dragging = true;
        d->dragPos = d->pos;
        // Keeping this offset stops the thumb from jumping so that its start lies under the
        // pointer at the first move.
        d->grab = Along(hwnd, g, x, y) - g.thumbStart;
      } else {
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // The first command goes out at once. The timer then waits SV_FIRSTSCROLLRATE before the
        // first repeat, and WM_TIMER restarts it with SV_SCROLLRATE.
        Notify(hwnd, CommandOf(p), d->pos);
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TID_SCROLL, ULONG(WinQuerySysValue(HWND_DESKTOP, SV_FIRSTSCROLLRATE)));
      }
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
      if (d->dragging) {
        // Only the lengths are used from this, and they do not depend on the position passed.
        Geometry g = Measure(hwnd, *d, d->pos);
        LONG room = g.length - 2 * g.arrow - g.thumbLen;
        LONG a = Along(hwnd, g, SHORT1FROMMP_S(mp1), SHORT2FROMMP_S(mp1)) - d->grab - g.arrow;
        SHORT p = d->first;
        if (room > 0) {
          LONG span = d->last - d->first;
          // Adding half of room, with the sign of a, rounds to the nearest position. With room 120
          // and a range of 0 to 75, a = 41 gives (3075 + 60) / 120 = 26, where plain division
          // would give 25.
          p = Clamp(*d, d->first + LONG((int64_t(a) * span + (a >= 0 ? room / 2 : -room / 2)) / room));
        }
        // Several pels can map to one position, so the owner hears only of real changes.
        if (p != d->dragPos) {
          d->dragPos = p;
          if (WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_AUTOTRACK) d->pos = p;
          WinInvalidateRect(hwnd, nullptr, FALSE);
          Notify(hwnd, SB_SLIDERTRACK, p);
        }
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != TID_SCROLL) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      if (d->pressed != kNone && d->pressed != kThumb) {
        POINTL pt;
        WinQueryPointerPos(HWND_DESKTOP, &pt);
        WinMapWindowPoints(HWND_DESKTOP, hwnd, &pt, 1);
        // Repeats pause while the pointer is off the pressed part, which also ends paging once the
        // thumb reaches the pointer. The timer is restarted regardless, so moving back resumes
        // them.
        if (HitPart(hwnd, *d, pt.x, pt.y) == d->pressed) Notify(hwnd, CommandOf(d->pressed), d->pos);
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, TID_SCROLL, ULONG(WinQuerySysValue(HWND_DESKTOP, SV_SCROLLRATE)));
      }
      return nullptr;
    case WM_BUTTON1UP:
      if (d->pressed != kNone) EndPress(hwnd, *d);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
      if (!(fs & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      const bool v = Vertical(hwnd);
      USHORT cmd = 0;
      SHORT target = d->pos;
      switch (vk) {
        // A cmd of 0 marks an arrow key across the bar's direction, which goes to default
        // processing.
        case VK_UP: cmd = v ? SB_LINEUP : 0; break;
        case VK_DOWN: cmd = v ? SB_LINEDOWN : 0; break;
        case VK_LEFT: cmd = v ? 0 : SB_LINELEFT; break;
        case VK_RIGHT: cmd = v ? 0 : SB_LINERIGHT; break;
        case VK_PAGEUP: cmd = SB_PAGEUP; break;
        case VK_PAGEDOWN: cmd = SB_PAGEDOWN; break;
        // The bar does not move itself for keys: Home and End send the wanted end as target, and
        // the other keys send the current position.
        case VK_HOME: cmd = SB_SLIDERPOSITION, target = d->first; break;
        case VK_END: cmd = SB_SLIDERPOSITION, target = d->last; break;
        default: break;
      }
      if (!cmd) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      if (fs & KC_KEYUP) {
        // A held key sends many commands but one SB_ENDSCROLL, and keyScroll keeps a release from
        // sending it when no key press was reported before.
        if (d->keyScroll) Notify(hwnd, SB_ENDSCROLL, d->pos);
        d->keyScroll = false;
      } else if (!Empty(*d)) {
        d->keyScroll = true;
        Notify(hwnd, cmd, target);
      }
      return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::frame
