// Window position, size, Z-order, visibility and enabling, and coordinate mapping.
#include <algorithm>

#include "core/error.h"
#include "paint.h"

using namespace pm::win;
namespace gpi = pm::gpi;
using pm::core::SetError;

namespace {

// Translates the flags for the second parameter of WM_ADJUSTWINDOWPOS and WM_WINDOWPOSCHANGED.
// Flags without a counterpart are dropped, so a plain move gives 0.
ULONG AwpFlags(ULONG fl) {
  ULONG awp = 0;
  if (fl & SWP_MINIMIZE) awp |= AWP_MINIMIZED;
  if (fl & SWP_MAXIMIZE) awp |= AWP_MAXIMIZED;
  if (fl & SWP_RESTORE) awp |= AWP_RESTORED;
  if (fl & SWP_ACTIVATE) awp |= AWP_ACTIVATE;
  if (fl & SWP_DEACTIVATE) awp |= AWP_DEACTIVATE;
  return awp;
}

// What Apply did, carried out of the lock so that WinSetWindowPos can notify the window
// afterwards. The flags record real changes, not requests: moving a window to where it already is
// leaves moved false.
struct Applied {
  bool sized = false, moved = false, shown = false, hidden = false;
  SWP old{}, now{};
  Queue* queue = nullptr;
};

// Applies an SWP to the window (lock held) and schedules the repainting it needs.
bool Apply(Window* w, const SWP& swp, Applied* out) {
  ULONG fl = swp.fl;
  const bool onScreen = OnScreen(w);
  // This and the values below describe the window as it was, and must be read before any field
  // changes.
  const bool wasVisible = onScreen && IsVisible(w);
  const RECTL oldClip = wasVisible ? ClipRect(w) : RECTL{0, 0, 0, 0};
  const POINTL oldOrigin = ScreenOrigin(w);
  // A move may carry the window's pels along: what they are is known only before it.
  const bool mayCopy = wasVisible && (fl & SWP_MOVE) && !(fl & SWP_NOREDRAW) && MoveCanCopyPixels(w);
  const gpi::Region oldOwn = mayCopy ? OwnPixels(w) : gpi::Region();
  // SWP lists cy before cx and y before x; keep to that order in these initialisers.
  out->old = SWP{fl, w->cy, w->cx, w->y, w->x, 0, w->hwnd, 0, 0};
  out->queue = w->queue;
  bool zchanged = false, zup = false;

  if (fl & SWP_SIZE) {
    // Negative sizes become zero.
    LONG cx = std::max<LONG>(swp.cx, 0), cy = std::max<LONG>(swp.cy, 0);
    out->sized = cx != w->cx || cy != w->cy;
    w->cx = cx;
    w->cy = cy;
  }
  if (fl & SWP_MOVE) {
    out->moved = swp.x != w->x || swp.y != w->y;
    w->x = swp.x;
    w->y = swp.y;
  }
  if ((fl & SWP_ZORDER) && w->parent) {
    auto& c = w->parent->children;
    // The position is taken before removal and again after insertion; comparing the two tells a
    // raise from a lowering. In A, B, C, putting C behind A gives A, C, B: from 2 to 1, so zup is
    // set.
    size_t before = ZIndex(w);
    c.erase(c.begin() + long(before));
    HWND behind = swp.hwndInsertBehind;
    // HWND_TOP and HWND_BOTTOM are markers, not windows to look up. A handle that is unknown,
    // belongs to another parent or is the window itself puts it on top.
    Window* b = (behind == HWND_TOP || behind == HWND_BOTTOM) ? nullptr : Find(behind);
    if (behind == HWND_BOTTOM) c.push_back(w);
    else if (b && b->parent == w->parent && b != w) c.insert(std::find(c.begin(), c.end(), b) + 1, w);
    else c.insert(c.begin(), w);
    size_t after = ZIndex(w);
    zchanged = after != before;
    zup = after < before;
  }
  // Minimized and maximized exclude each other, so setting one clears the other, and restoring
  // clears both.
  if (fl & SWP_MINIMIZE) w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
  if (fl & SWP_MAXIMIZE) w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
  if (fl & SWP_RESTORE) w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
  if ((fl & SWP_SHOW) && !(w->style & WS_VISIBLE)) {
    w->style |= WS_VISIBLE;
    out->shown = true;
  } else if ((fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    out->hidden = true;
  }
  out->now = SWP{fl, w->cy, w->cx, w->y, w->x, swp.hwndInsertBehind, w->hwnd, 0, 0};
  if (!(out->sized || out->moved || zchanged || out->shown || out->hidden)) return false;
  // Needed even when nothing is to be redrawn, because clips already handed out are wrong from
  // here on.
  GeometryChanged();
  if (!onScreen || (fl & SWP_NOREDRAW)) return true;

  const bool isVisible = IsVisible(w);
  gpi::Region oldArea(oldClip);
  gpi::Region newArea = isVisible ? gpi::Region(ClipRect(w)) : gpi::Region();
  // What the window covered before and no longer does. It is empty if the window was not visible,
  // as oldClip is empty then.
  gpi::Region exposed = oldArea - newArea;
  if (!isVisible) {
    // Now hidden: the parent and everything in it repaint the whole area it used to cover.
    InvalidateScreen(w->parent, oldArea, true);
    return true;
  }
  POINTL origin = ScreenOrigin(w);
  // Copying is for a pure move only. A new size, order or state changes what should be visible or
  // how it looks, so the old pels would not do.
  if (mayCopy && out->moved && !out->sized && !zchanged && !out->shown &&
      !(fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
    // Copied before the desktop fills what the window uncovered, which may be the copy's source.
    const LONG dx = origin.x - oldOrigin.x, dy = origin.y - oldOrigin.y;
    // Only pels that were surely the window's before and fall on places surely its own now are
    // copied. A window 100 wide at x -20 owns 0 to 80; moved by 30 to x 10, these land on 30 to
    // 110 and are kept. Of its new 10 to 110, just 10 to 30 needs painting, and 0 to 10 is
    // exposed.
    gpi::Region kept = oldOwn;
    kept.Offset(dx, dy);
    kept &= OwnPixels(w);
    MoveScreenPixels(kept, dx, dy);
    if (!exposed.Empty()) InvalidateScreen(w->parent, exposed, true);
    gpi::Region stale = newArea - kept;
    // Ancestors that draw over their children would still paint here and spoil the copied pels, so
    // the window paints those parts again after all.
    stale |= PendingPaintOver(w) & newArea;
    InvalidateScreen(w, stale, true);
    return true;
  }
  if (!exposed.Empty()) InvalidateScreen(w->parent, exposed, true);
  bool sameOrigin = origin.x == oldOrigin.x && origin.y == oldOrigin.y;
  // The whole window is painted if its pels are at another place, were not on the screen, or may
  // have been covered by siblings it now stands above. CS_SIZEREDRAW asks for the same on any
  // change of size.
  if (out->shown || !wasVisible || !sameOrigin || zup || (out->sized && (w->cls->style & CS_SIZEREDRAW))) {
    InvalidateScreen(w, newArea, true);
  } else if (out->sized) {
    // With the lower left corner fixed, growing from 100 to 120 wide paints only x 100 to 120.
    InvalidateScreen(w, newArea - oldArea, true);  // what grew; the rest keeps its pixels
  }
  if (zchanged && !zup) InvalidateScreen(w->parent, newArea, true);  // siblings now on top of it
  return true;
}

}  // namespace

PM_EXTERN_C BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  // The request lives in a local copy that the window's procedure may edit before it is applied.
  // The lock is released around each sent message, and the handle is looked up again afterwards.
  SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
  bool local;
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w || IsRoot(w)) return FALSE;
    // Decides how the window hears of the change: by sent messages on its own thread, by posted
    // ones otherwise.
    local = w->queue == CurrentQueue();
  }
  const ULONG adjustWhen = SWP_SIZE | SWP_MOVE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE | SWP_SHOW | SWP_HIDE;
  // Another thread's window is not asked, since that would mean waiting for it. A change of order
  // or activation alone does not raise the question either.
  if (local && (fl & adjustWhen) && !(fl & SWP_NOADJUST)) {
    WinSendMsg(hwnd, WM_ADJUSTWINDOWPOS, &swp, MPFROMLONG(AwpFlags(fl)));
    // The procedure could write to the whole structure; the handle must remain the one being
    // positioned.
    swp.hwnd = hwnd;
  }
  Applied a;
  bool changed;
  {
    Lock lk(Sys().lock);
    // The procedure may have destroyed the window while the lock was free.
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    changed = Apply(w, swp, &a);
    if (changed && !local && a.queue) {
      // Another thread's window is told afterwards, by posted messages, so this thread never
      // waits for one that is busy elsewhere.
      auto post = [&](ULONG msg, MPARAM mp1, MPARAM mp2) {
        QMSG m{};
        m.hwnd = hwnd;
        m.msg = msg;
        m.mp1 = mp1;
        m.mp2 = mp2;
        PostLocked(a.queue, m);
      };
      if (a.shown || a.hidden) post(WM_SHOW, MPFROMSHORT(a.shown), nullptr);
      if (a.sized) post(WM_SIZE, MPFROM2SHORT(a.old.cx, a.old.cy), MPFROM2SHORT(a.now.cx, a.now.cy));
      if (a.moved && (w->cls->style & CS_MOVENOTIFY)) post(WM_MOVE, nullptr, nullptr);
    }
  }
  if (changed && local) {
    if (a.shown || a.hidden) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(a.shown ? TRUE : FALSE), nullptr);
    if (a.sized || a.moved) {
      // New position first, old one second. The array is on the stack, which works because the
      // message is sent and has returned before the block ends.
      SWP pair[2] = {a.now, a.old};
      WinSendMsg(hwnd, WM_WINDOWPOSCHANGED, pair, MPFROMLONG(AwpFlags(swp.fl)));
    }
  }
  if (a.hidden) {
    // A hidden window keeps neither the focus nor the activation.
    Lock lk(Sys().lock);
    Window* w = Find(hwnd);
    Window* f = Sys().focus ? Find(Sys().focus) : nullptr;
    bool top = w && w->parent == &Sys().desktop;
    HWND next = 0;
    // Only a top-level window that holds the focus, itself or in a descendant, passes the
    // activation on.
    if (w && f && top && IsDescendant(f, w)) {
      // Front to back, so the next window is the foremost visible one that is not being destroyed.
      for (Window* c : Sys().desktop.children)
        if (c != w && (c->style & WS_VISIBLE) && !c->destroying) {
          next = c->hwnd;
          break;
        }
      // Released first, so that neither call below runs with the lock held.
      lk.unlock();
      if (next) WinSetActiveWindow(HWND_DESKTOP, next);
      else WinSetFocus(HWND_DESKTOP, 0);
    }
  }
  // Uses the flags as the procedure left them, and applies even when nothing else changed.
  if (swp.fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  // Comes last, when position, messages and activation are settled and no lock is held.
  FlushSyncPaint();
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
  if (!pswp) return FALSE;
  BOOL ok = TRUE;
  // The windows are placed one after another, not as a single step. A failure does not stop the
  // rest; it only makes the result FALSE.
  for (ULONG i = 0; i < cswp; ++i) {
    const SWP& s = pswp[i];
    if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
  }
  return ok;
}

PM_EXTERN_C BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  // The zeros for position and size have no effect, since neither SWP_MOVE nor SWP_SIZE is given.
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

PM_EXTERN_C BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  return w && IsVisible(w);
}

PM_EXTERN_C BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w || IsRoot(w)) return FALSE;
    bool enabled = !(w->style & WS_DISABLED);
    // No change, no WM_ENABLE, yet the call succeeds.
    if (enabled == bool(fEnable)) return TRUE;
    if (fEnable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
  }
  WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  return w && !(w->style & WS_DISABLED);
}

PM_EXTERN_C BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w || !prclDest) return FALSE;
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w || !pswp) return FALSE;
  ULONG fl = 0;
  if (w->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
  if (w->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
  // Reports the sibling directly in front, or HWND_TOP for the foremost, so passing the result
  // back to WinSetWindowPos with SWP_ZORDER keeps the place.
  HWND behind = HWND_TOP;
  if (w->parent) {
    size_t i = ZIndex(w);
    if (i > 0) behind = w->parent->children[i - 1]->hwnd;
  }
  *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, behind, hwnd, 0, 0};
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  Lock lk(Sys().lock);
  Window* from = FindChecked(hwndFrom ? hwndFrom : HWND_DESKTOP);
  Window* to = FindChecked(hwndTo ? hwndTo : HWND_DESKTOP);
  if (!from || !to || (!prgptl && cwpt)) return FALSE;
  POINTL a = ScreenOrigin(from), b = ScreenOrigin(to);
  // Both origins are in desktop coordinates, so their difference converts directly: from a window
  // at (110, 55) to one at (100, 50), each point gains (10, 5).
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += dx;
    prgptl[i].y += dy;
  }
  return TRUE;
}

namespace pm::win {

// The topmost visible child of w containing the point (w's coordinates), searched down when deep.
Window* ChildAtPoint(Window* w, POINTL pt, bool deep, Window* below = nullptr) {
  // With below given, the search starts after that child, so a caller can look for what lies
  // behind it. If it is not among the children, nothing is found.
  bool pastBelow = below == nullptr;
  for (Window* c : w->children) {
    if (!pastBelow) {
      pastBelow = c == below;
      continue;
    }
    if (!(c->style & WS_VISIBLE) || c->destroying) continue;
    // Left and bottom edges belong to the child, right and top do not, so of two adjoining windows
    // only one contains a point.
    if (pt.x < c->x || pt.y < c->y || pt.x >= c->x + c->cx || pt.y >= c->y + c->cy) continue;
    if (!deep) return c;
    // The front child that is hit settles the search; siblings behind it are not tried. If none of
    // its own children contains the point, it is the answer itself.
    Window* d = ChildAtPoint(c, POINTL{pt.x - c->x, pt.y - c->y}, true);
    return d ? d : c;
  }
  return nullptr;
}

}  // namespace pm::win

PM_EXTERN_C HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd ? hwnd : HWND_DESKTOP);
  if (!w || !pptl) return 0;
  // Outside the window the result is 0; inside it but on no child, it is the window itself.
  if (pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx || pptl->y >= w->cy) return 0;
  Window* c = ChildAtPoint(w, *pptl, fChildren != FALSE);
  return c ? c->hwnd : w->hwnd;
}

// ---- Rectangles ---------------------------------------------------------------------------------

PM_EXTERN_C BOOL APIENTRY WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}
PM_EXTERN_C BOOL APIENTRY WinSetRectEmpty(HAB, PRECTL prcl) {
  if (!prcl) return FALSE;
  *prcl = RECTL{0, 0, 0, 0};
  return TRUE;
}
PM_EXTERN_C BOOL APIENTRY WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}
// A null rectangle counts as empty.
PM_EXTERN_C BOOL APIENTRY WinIsRectEmpty(HAB, const RECTL* prcl) { return !prcl || pm::gpi::RectEmpty(*prcl); }
PM_EXTERN_C BOOL APIENTRY WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
  return prcl && pptl && pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}
PM_EXTERN_C BOOL APIENTRY WinIntersectRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  *prclDst = pm::gpi::RectIntersect(*a, *b);
  return !pm::gpi::RectEmpty(*prclDst);
}
PM_EXTERN_C BOOL APIENTRY WinUnionRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  // An empty rectangle adds nothing, wherever its coordinates lie; if both are empty, b is copied
  // and the result is FALSE.
  if (pm::gpi::RectEmpty(*a)) *prclDst = *b;
  else if (pm::gpi::RectEmpty(*b)) *prclDst = *a;
  else
    *prclDst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom), std::max(a->xRight, b->xRight),
                     std::max(a->yTop, b->yTop)};
  return !pm::gpi::RectEmpty(*prclDst);
}
PM_EXTERN_C BOOL APIENTRY WinSubtractRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  // Works on a copy, so prclDst may be the same rectangle as a or b.
  RECTL r = *a;
  // The result is a rectangle only when b covers a whole side of a.
  if (b->yBottom <= r.yBottom && b->yTop >= r.yTop) {
    // With a from 0 to 10 and b covering 0 to 4 over the full height, 4 to 10 remains. The limit
    // at xRight makes r empty when b covers all of a; it is then stored as zeros and FALSE
    // returned. A b in the middle leaves a whole.
    if (b->xLeft <= r.xLeft && b->xRight > r.xLeft) r.xLeft = std::min(b->xRight, r.xRight);
    else if (b->xRight >= r.xRight && b->xLeft < r.xRight) r.xRight = std::max(b->xLeft, r.xLeft);
  } else if (b->xLeft <= r.xLeft && b->xRight >= r.xRight) {
    if (b->yBottom <= r.yBottom && b->yTop > r.yBottom) r.yBottom = std::min(b->yTop, r.yTop);
    else if (b->yTop >= r.yTop && b->yBottom < r.yTop) r.yTop = std::max(b->yBottom, r.yBottom);
  }
  *prclDst = pm::gpi::RectEmpty(r) ? RECTL{0, 0, 0, 0} : r;
  return !pm::gpi::RectEmpty(*prclDst);
}
PM_EXTERN_C BOOL APIENTRY WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}
PM_EXTERN_C BOOL APIENTRY WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  // Each side moves by the full amount, so a width of 10 with cx 3 becomes 16. Negative values
  // shrink, and nothing stops the sides from crossing.
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}
PM_EXTERN_C BOOL APIENTRY WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
  // Compares coordinates only, so two empty rectangles at different places are not equal. A null
  // gives FALSE.
  return a && b && a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}
