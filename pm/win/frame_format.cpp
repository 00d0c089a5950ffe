// Frame formatting (WM_QUERYFRAMECTLCOUNT, WM_FORMATFRAME), WinCalcFrameRect, minimise, maximise
// and restore with their restore positions, and the tracking of moves and sizes.
#include <algorithm>
#include <climits>

#include "frame.h"

namespace pm::frame {
namespace {

// Lays out a frame's controls and works out where the frame itself goes. Layout is asked for by
// message, first the count and then the positions, so a subclass can add to it; the same exchange
// both moves the controls and converts between frame and client rectangles. Minimising, maximising
// and restoring rewrite the requested position before it takes effect, while the style bits still
// show the old state. Restore and minimise places are kept in window words, the rest of that state
// in the frame's record.
constexpr USHORT kControlIds[] = {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL};

LONG Sv(LONG i) { return WinQuerySysValue(HWND_DESKTOP, i); }

bool Add(PSWP swp, ULONG capacity, ULONG* n, HWND h, LONG x, LONG y, LONG cx, LONG cy) {
  // A missing control or a full array adds nothing and leaves the count as it was, so callers need
  // not test first. The SWP fields below run cy, cx, y, x, and negative sizes become 0.
  if (!h || *n >= capacity) return false;
  swp[*n] = SWP{SWP_SIZE | SWP_MOVE, std::max<LONG>(cy, 0), std::max<LONG>(cx, 0), y, x, HWND_TOP, h, 0, 0};
  ++*n;
  return true;
}

RECTL ParentRect(HWND frame) {
  RECTL r{0, 0, 0, 0};
  WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &r);
  return r;
}

// The client rectangle (frame coordinates) of the frame at size cx x cy, asked of the frame's
// procedure so that subclasses that add frame controls take their share.
RECTL ClientFor(HWND frame, LONG cx, LONG cy) {
  ULONG count = std::min<ULONG>(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 250);
  std::vector<SWP> swp(count + 4);
  // The rectangle starts at the origin, so what comes back is an offset from the frame's lower
  // left corner.
  RECTL rc{0, 0, cx, cy};
  ULONG n = std::min<ULONG>(LONGFROMMR(WinSendMsg(frame, WM_FORMATFRAME, swp.data(), &rc)), ULONG(swp.size()));
  HWND client = ClientOf(frame);
  for (ULONG i = 0; i < n; ++i)
    if (client && swp[i].hwnd == client) return RECTL{swp[i].x, swp[i].y, swp[i].x + swp[i].cx, swp[i].y + swp[i].cy};
  // With no client in the reply, the answer is what the formatting left in rc.
  return rc;
}

// Places are kept in 16 bits, so only values from -32768 to 32767 survive the round trip.
void WriteRestore(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
  WinSetWindowUShort(frame, QWS_XRESTORE, USHORT(SHORT(x)));
  WinSetWindowUShort(frame, QWS_YRESTORE, USHORT(SHORT(y)));
  WinSetWindowUShort(frame, QWS_CXRESTORE, USHORT(SHORT(cx)));
  WinSetWindowUShort(frame, QWS_CYRESTORE, USHORT(SHORT(cy)));
}

SWP ReadRestore(HWND frame) {
  SWP s{};
  // The SHORT cast brings the sign back: an x of -4 is stored as 65532 and must not be read as
  // that.
  s.x = SHORT(WinQueryWindowUShort(frame, QWS_XRESTORE));
  s.y = SHORT(WinQueryWindowUShort(frame, QWS_YRESTORE));
  s.cx = SHORT(WinQueryWindowUShort(frame, QWS_CXRESTORE));
  s.cy = SHORT(WinQueryWindowUShort(frame, QWS_CYRESTORE));
  return s;
}

// Where a minimised frame goes: its last place, else the first free slot along the bottom of its
// parent, left to right.
POINTL MinimizedPlace(HWND frame, FrameData& fd, LONG cx, LONG cy) {
  if (fd.hasMinPos)
    return POINTL{SHORT(WinQueryWindowUShort(frame, QWS_XMINIMIZE)), SHORT(WinQueryWindowUShort(frame, QWS_YMINIMIZE))};
  HWND parent = WinQueryWindow(frame, QW_PARENT);
  RECTL pr = ParentRect(frame);
  const LONG gap = 8;
  for (LONG row = 0;; ++row) {
    // This condition holds for every x; the row is ended by the break below. A parent narrower
    // than one slot therefore still gets one slot per row.
    for (LONG x = gap; x + cx <= std::max(pr.xRight, x + cx); x += cx + gap) {
      POINTL p{x, gap + row * (cy + gap)};
      bool taken = false;
      HENUM e = WinBeginEnumWindows(parent);
      for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
        // Only other minimised windows occupy slots; the frame's own old position must not block
        // it.
        if (h == frame || !(WinQueryWindowULong(h, QWL_STYLE) & WS_MINIMIZED)) continue;
        SWP s;
        WinQueryWindowPos(h, &s);
        // Both boxes exclude their far edges, so slots that merely touch do not collide.
        if (s.x < p.x + cx && p.x < s.x + s.cx && s.y < p.y + cy && p.y < s.y + s.cy) taken = true;
      }
      WinEndEnumWindows(e);
      if (!taken) return p;
      // The next slot must fit together with the gap after it. With cx 100 and a parent 330 wide,
      // slots start at 8 and 116; a third would need 332.
      if (x + 2 * (cx + gap) > pr.xRight) break;
    }
    // Gives up after 66 full rows and accepts an overlap in the corner, so the search ends.
    if (row > 64) return POINTL{gap, gap};
  }
}

}  // namespace

// Counts the same windows that DefaultFormat can place, at most seven, so an array of this size
// holds its whole output.
ULONG CountFrameControls(HWND frame) {
  ULONG n = 0;
  for (USHORT id : kControlIds) n += Control(frame, id) ? 1 : 0;
  return n + (ClientOf(frame) ? 1 : 0);
}

// Cuts strips off the rectangle inside the border, and the client gets what remains. The order
// decides who owns the corners: title row, menu, horizontal bar, then the vertical bar above it.
// On return prc holds the remaining area.
ULONG DefaultFormat(HWND frame, PSWP swp, ULONG capacity, PRECTL prc) {
  RECTL frameRect{0, 0, 0, 0};
  if (prc) frameRect = *prc;
  else WinQueryWindowRect(frame, &frameRect);
  LONG bx = FrameBorder(frame, false), by = FrameBorder(frame, true);
  RECTL in{frameRect.xLeft + bx, frameRect.yBottom + by, frameRect.xRight - bx, frameRect.yTop - by};
  ULONG n = 0;
  // Without an array nothing is stored and 0 is returned, but prc is still worked out.
  if (!swp) capacity = 0;

  HWND sysmenu = Control(frame, FID_SYSMENU), title = Control(frame, FID_TITLEBAR), minmax = Control(frame, FID_MINMAX);
  if (sysmenu || title || minmax) {
    LONG h = Sv(SV_CYTITLEBAR);
    LONG y = in.yTop - h, left = in.xLeft, right = in.xRight;
    if (sysmenu) {
      Add(swp, capacity, &n, sysmenu, left, y, h, h);
      left += h;
    }
    if (minmax) {
      // A zero or negative reply counts as one button, so an existing control keeps some width.
      LONG items = std::max<LONG>(1, SHORT(SHORT1FROMMR(WinSendMsg(minmax, MM_QUERYITEMCOUNT, nullptr, nullptr))));
      LONG w = items * Sv(SV_CXMINMAXBUTTON);
      // In a narrow frame the buttons give way to the system menu and the title shrinks to
      // nothing. With 50 pixels, a 20 wide system menu and 40 of buttons, right becomes 20, the
      // buttons get 30 and the title 0.
      right = std::max(left, right - w);
      Add(swp, capacity, &n, minmax, right, y, in.xRight - right, h);
    }
    if (title) Add(swp, capacity, &n, title, left, y, right - left, h);
    in.yTop = y;
  }
  if (HWND menu = Control(frame, FID_MENU)) {
    // The height depends on the width because the bar wraps, so it is asked for the width inside
    // the border.
    LONG h = MenuBarHeight(menu, in.xRight - in.xLeft);
    Add(swp, capacity, &n, menu, in.xLeft, in.yTop - h, in.xRight - in.xLeft, h);
    in.yTop -= h;
  }
  HWND vs = Control(frame, FID_VERTSCROLL), hs = Control(frame, FID_HORZSCROLL);
  if (hs) {
    LONG h = Sv(SV_CYHSCROLL);
    // Leaves the lower right corner free when there is a vertical bar too.
    LONG w = in.xRight - in.xLeft - (vs ? Sv(SV_CXVSCROLL) : 0);
    Add(swp, capacity, &n, hs, in.xLeft, in.yBottom, w, h);
    in.yBottom += h;
  }
  if (vs) {
    LONG w = Sv(SV_CXVSCROLL);
    Add(swp, capacity, &n, vs, in.xRight - w, in.yBottom, w, in.yTop - in.yBottom);
    in.xRight -= w;
  }
  // A frame too small for its controls would leave an inverted rectangle; the client gets an empty
  // one instead.
  if (in.xRight < in.xLeft) in.xRight = in.xLeft;
  if (in.yTop < in.yBottom) in.yTop = in.yBottom;
  if (HWND client = ClientOf(frame)) Add(swp, capacity, &n, client, in.xLeft, in.yBottom, in.xRight - in.xLeft, in.yTop - in.yBottom);
  if (prc) *prc = in;
  return n;
}

void FormatFrame(HWND frame) {
  if (WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED) return;
  RECTL rc;
  if (!WinQueryWindowRect(frame, &rc)) return;
  // The array holds what the frame (and any subclass) counted, with a little room for a subclass
  // that forgot to count what it adds.
  ULONG count = std::min<ULONG>(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 250);
  std::vector<SWP> swp(count + 4);
  // The reply is capped at the array's size, so a wrong count cannot make the loop read past the
  // end.
  ULONG n = std::min<ULONG>(LONGFROMMR(WinSendMsg(frame, WM_FORMATFRAME, swp.data(), &rc)), ULONG(swp.size()));
  std::vector<SWP> apply;
  for (ULONG i = 0; i < n; ++i)
    if (swp[i].hwnd && WinIsWindow(0, swp[i].hwnd)) apply.push_back(swp[i]);
  WinSetMultWindowPos(WinQueryAnchorBlock(frame), apply.data(), ULONG(apply.size()));
}

BOOL CalcFrameRect(HWND frame, PRECTL prc, bool toClient) {
  if (!prc) return FALSE;
  LONG cx = prc->xRight - prc->xLeft, cy = prc->yTop - prc->yBottom;
  if (toClient) {
    // Only the size goes into the formatting; the rectangle's own position is added back
    // afterwards.
    RECTL c = ClientFor(frame, cx, cy);
    *prc = RECTL{prc->xLeft + c.xLeft, prc->yBottom + c.yBottom, prc->xLeft + c.xRight, prc->yBottom + c.yTop};
    return TRUE;
  }
  // Client to frame: start from the standard controls, then correct by what the formatting
  // really leaves, since a subclass may add controls whose size depends on the frame's.
  LONG left = 0, bottom = 0, right = 0, top = 0;  // margins around the client
  // Repeats until the margins agree, four rounds at most. For a 100 by 100 client with a border of
  // 4 and a title of 20, the first round finds 4, 4, 4 and 24, and the second, at 108 by 128,
  // confirms them.
  for (int round = 0; round < 4; ++round) {
    RECTL c = ClientFor(frame, cx + left + right, cy + bottom + top);
    LONG cl = c.xLeft, cb = c.yBottom, cr = cx + left + right - c.xRight, ct = cy + bottom + top - c.yTop;
    if (cl == left && cb == bottom && cr == right && ct == top) break;
    left = cl, bottom = cb, right = cr, top = ct;
  }
  *prc = RECTL{prc->xLeft - left, prc->yBottom - bottom, prc->xRight + right, prc->yTop + top};
  return TRUE;
}

// WM_ADJUSTWINDOWPOS of a frame: minimising, maximising and restoring choose the place, and the
// place the frame leaves is kept as its restore position.
void AdjustMinMax(HWND frame, FrameData& fd, PSWP p) {
  if (!(p->fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) return;
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  const bool isMin = style & WS_MINIMIZED, isMax = style & WS_MAXIMIZED;
  SWP cur;
  WinQueryWindowPos(frame, &cur);
  // A place given together with the state change is the one to restore to.
  const bool given = p->fl & (SWP_MOVE | SWP_SIZE);
  auto keep = [&] {
    // A minimised or maximised frame is not at its normal place, so without a given place the
    // stored one stays.
    if (!given && (isMin || isMax)) return;
    LONG x = (p->fl & SWP_MOVE) ? p->x : cur.x, y = (p->fl & SWP_MOVE) ? p->y : cur.y;
    LONG cx = (p->fl & SWP_SIZE) ? p->cx : cur.cx, cy = (p->fl & SWP_SIZE) ? p->cy : cur.cy;
    WriteRestore(frame, x, y, cx, cy);
  };
  // Done before the branches below, so that the maximise branch handles it. If several states are
  // requested at once, minimise wins over maximise and maximise over restore.
  if ((p->fl & SWP_RESTORE) && isMin && fd.wasMaximized && !(p->fl & (SWP_MINIMIZE | SWP_MAXIMIZE)))
    p->fl = (p->fl & ~SWP_RESTORE) | SWP_MAXIMIZE;  // back to the state before minimising
  if (p->fl & SWP_MINIMIZE) {
    // Already in that state: p stays as it is and no WM_MINMAXFRAME is sent.
    if (isMin) return;
    keep();
    fd.wasMaximized = isMax;
    // Room for the icon and its title under it.
    LONG cx = std::max<LONG>(Sv(SV_CXICON) + 8, Sv(SV_CXICONTEXTWIDTH));
    LONG cy = Sv(SV_CYICON) + 8 + Sv(SV_CICONTEXTLINES) * Sv(SV_CYMENU);
    POINTL at = MinimizedPlace(frame, fd, cx, cy);
    WinSetWindowUShort(frame, QWS_XMINIMIZE, USHORT(SHORT(at.x)));
    WinSetWindowUShort(frame, QWS_YMINIMIZE, USHORT(SHORT(at.y)));
    // From now on MinimizedPlace returns this spot without searching.
    fd.hasMinPos = true;
    *p = SWP{p->fl | SWP_MOVE | SWP_SIZE, cy, cx, at.y, at.x, p->hwndInsertBehind, frame, 0, 0};
  } else if (p->fl & SWP_MAXIMIZE) {
    if (isMax && !isMin) return;
    if (!isMin) keep();
    else if (given) keep();
    fd.wasMaximized = false;
    RECTL pr = ParentRect(frame);
    // The frame is made larger than its parent by the border on each side, which pushes the border
    // out of view. In a 640 by 480 parent with a border of 4 it goes to -4, -4 and measures 648 by
    // 488.
    LONG bx = FrameBorder(frame, false), by = FrameBorder(frame, true);
    *p = SWP{p->fl | SWP_MOVE | SWP_SIZE, pr.yTop - pr.yBottom + 2 * by, pr.xRight - pr.xLeft + 2 * bx, pr.yBottom - by,
             pr.xLeft - bx, p->hwndInsertBehind, frame, 0, 0};
  } else {  // restore
    if (!isMin && !isMax) return;
    fd.wasMaximized = false;
    // The stored place is the base; a move or size given with the request replaces its own part
    // only.
    SWP r = ReadRestore(frame);
    if (given) {
      if (p->fl & SWP_MOVE) r.x = p->x, r.y = p->y;
      if (p->fl & SWP_SIZE) r.cx = p->cx, r.cy = p->cy;
    }
    *p = SWP{p->fl | SWP_MOVE | SWP_SIZE, r.cy, r.cx, r.y, r.x, p->hwndInsertBehind, frame, 0, 0};
  }
  // Sent after p is final but before the style changes, because MinMaxDefault compares the request
  // with the old state.
  WinSendMsg(frame, WM_MINMAXFRAME, p, nullptr);
}

// Default WM_MINMAXFRAME: a minimised frame shows only its icon, so its controls go out of sight
// until it is restored.
void MinMaxDefault(HWND frame, FrameData& fd, const SWP* p) {
  if (!p) return;
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  if (p->fl & SWP_MINIMIZE) {
    if (style & WS_MINIMIZED) return;
    fd.hiddenWhileMin.clear();
    HENUM e = WinBeginEnumWindows(frame);
    // Only visible controls are noted, so those the program had hidden stay hidden after the
    // restore.
    for (HWND h; (h = WinGetNextWindow(e)) != 0;)
      if (WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE) fd.hiddenWhileMin.push_back(h);
    WinEndEnumWindows(e);
    for (HWND h : fd.hiddenWhileMin) WinShowWindow(h, FALSE);
  } else if (style & WS_MINIMIZED) {
    std::vector<HWND> show;
    // The record's list is emptied before any window is shown, so a nested call made meanwhile
    // finds nothing left to show.
    show.swap(fd.hiddenWhileMin);
    for (HWND h : show)
      if (WinIsWindow(0, h)) WinShowWindow(h, TRUE);
  }
}

void QueryTrackInfo(HWND frame, ULONG flags, TRACKINFO* ti) {
  LONG bx = FrameBorder(frame, false), by = FrameBorder(frame, true);
  ti->cxBorder = std::max<LONG>(bx, 1);
  ti->cyBorder = std::max<LONG>(by, 1);
  ti->cxGrid = ti->cyGrid = 1;
  ti->cxKeyboard = ti->cyKeyboard = 8;
  SWP s;
  WinQueryWindowPos(frame, &s);
  // The rectangle and its boundary are both in the parent's coordinates, which TrackFrame also
  // names as the space to track in.
  ti->rclTrack = RECTL{s.x, s.y, s.x + s.cx, s.y + s.cy};
  ti->rclBoundary = ParentRect(frame);
  // The smallest size adds up the borders, title row, buttons and one menu row, whatever the bar's
  // present number of rows.
  LONG minW = 2 * bx, minH = 2 * by;
  if (Control(frame, FID_TITLEBAR) || Control(frame, FID_SYSMENU)) {
    minH += Sv(SV_CYTITLEBAR);
    minW += Sv(SV_CYTITLEBAR) * 2;
  }
  if (HWND mm = Control(frame, FID_MINMAX))
    minW += SHORT(SHORT1FROMMR(WinSendMsg(mm, MM_QUERYITEMCOUNT, nullptr, nullptr))) * Sv(SV_CXMINMAXBUTTON);
  if (Control(frame, FID_MENU)) minH += Sv(SV_CYMENU);
  ti->ptlMinTrackSize = POINTL{minW, minH};
  ti->ptlMaxTrackSize = POINTL{SHRT_MAX, SHRT_MAX};
  ti->fs = flags;
}

BOOL TrackFrame(HWND frame, ULONG flags) {
  TRACKINFO ti{};
  // Asking by message lets a subclass change the limits or refuse the tracking by returning 0.
  if (!WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(USHORT(flags)), &ti)) return FALSE;
  const bool keyboard = flags & TF_SETPOINTERPOS;
  RECTL before = ti.rclTrack;
  if (!TrackRect(WinQueryWindow(frame, QW_PARENT), frame, &ti, keyboard)) return FALSE;
  const RECTL& r = ti.rclTrack;
  ULONG fl = SWP_MOVE;
  // A plain move leaves SWP_SIZE out, so it is not handled as a change of size.
  if (r.xRight - r.xLeft != before.xRight - before.xLeft || r.yTop - r.yBottom != before.yTop - before.yBottom) fl |= SWP_SIZE;
  return WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, fl);
}

}  // namespace pm::frame

PM_EXTERN_C BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  if (!prcl || !WinIsWindow(0, hwndFrame)) return FALSE;
  // Goes through the frame's procedure, so a subclass that changes the border can correct the
  // result.
  return WinSendMsg(hwndFrame, WM_CALCFRAMERECT, prcl, MPFROMSHORT(fClient ? TRUE : FALSE)) ? TRUE : FALSE;
}
