// Visible regions, update regions, WM_PAINT scheduling and the painting calls. Windows draw
// straight onto the screen's framebuffer; what a window uncovers is repainted by the windows
// beneath, the desktop filling its own part at once.
#include <algorithm>

#include "backend/screen.h"
#include "core/error.h"
#include "gpi/colors.h"
#include "gpi/ps.h"
#include "gpi/raster.h"
#include "paint.h"

namespace pm::win {
namespace {

// Handles of this thread's windows that still owe a synchronous WM_PAINT. NoteSyncPaint adds them
// while the window lock is held, and FlushSyncPaint sends the messages once it is free. Being per
// thread, the list needs no lock of its own, and because it holds handles, a window destroyed in
// between is simply not found by PaintNow.
thread_local std::vector<HWND> syncPending;

// The desktop counts as clipping its children whatever its style says, so its background fill
// leaves the windows on it alone.
bool ClipsChildren(const Window* w) { return (w->style & WS_CLIPCHILDREN) || w == &Sys().desktop; }

// rgn must be in desktop coordinates, as whole child rectangles are taken out of it. Hidden and
// empty children take nothing away.
void SubtractChildren(const Window* w, gpi::Region& rgn) {
  for (const Window* c : w->children)
    if ((c->style & WS_VISIBLE) && c->cx > 0 && c->cy > 0) rgn -= gpi::Region(ScreenRect(c));
}

// The desktop gets no WM_PAINT, so its part is filled here and no update region is kept for it.
// The window lock is already held when the framebuffer's lock is taken; keep that order.
void FillDesktop(const gpi::Region& area) {
  gpi::Region vis = area & VisibleRegion(&Sys().desktop);
  if (vis.Empty()) return;
  gpi::Surface& fb = ScreenSurface();
  uint32_t rgb = 0;
  gpi::SysColorRGB(SYSCLR_BACKGROUND, &rgb);
  std::lock_guard g(fb.Lock());
  gpi::FillRect(fb, vis.Bounds(), vis, fb.MapRGB(rgb));
}

}  // namespace

gpi::Surface& ScreenSurface() { return backend::Screen().Framebuffer(); }

// The root has no parent and its own x and y are not added, so the desktop yields (0, 0). A child
// at (10, 5) in a top-level window at (100, 50) yields (110, 55).
POINTL ScreenOrigin(const Window* w) {
  POINTL p{0, 0};
  for (; w && w->parent; w = w->parent) {
    p.x += w->x;
    p.y += w->y;
  }
  return p;
}

RECTL ScreenRect(const Window* w) {
  POINTL p = ScreenOrigin(w);
  return RECTL{p.x, p.y, p.x + w->cx, p.y + w->cy};
}

// Considers ancestors only, not siblings or visibility. A child spanning x 90 to 130 under a
// parent spanning 0 to 100 is cut to 90 to 100; one wholly outside its parent comes out empty.
RECTL ClipRect(const Window* w) {
  RECTL r = ScreenRect(w);
  for (const Window* a = w->parent; a; a = a->parent) r = gpi::RectIntersect(r, ScreenRect(a));
  return r;
}

// The result is in desktop coordinates: the window's clip, less the siblings in front of it and of
// its ancestors, less its own children if it clips them. A window that is hidden or not on the
// screen gets an empty region.
gpi::Region VisibleRegion(const Window* w, bool clipChildren) {
  if (!OnScreen(w) || !IsVisible(w)) return gpi::Region();
  if (w == &Sys().desktop) {
    gpi::Region r(ScreenRect(w));
    SubtractChildren(w, r);
    return r;
  }
  gpi::Region r;
  // Such a window draws anywhere in its parent's area. The parent's children are left in (false),
  // or a parent with WS_CLIPCHILDREN would cut out the very window asked about.
  if ((w->style & WS_PARENTCLIP) && w->parent != &Sys().desktop) r = VisibleRegion(w->parent, false);
  else r = gpi::Region(ClipRect(w));
  // The climb is needed because whatever covers an ancestor covers this window too.
  for (const Window* x = w; x->parent; x = x->parent) {
    // Below the desktop level a window avoids its siblings only with WS_CLIPSIBLINGS; top-level
    // windows always do.
    if (x->parent != &Sys().desktop && !(x->style & WS_CLIPSIBLINGS)) continue;
    for (const Window* s : x->parent->children) {
      // Children are listed front to back, so the ones after x lie behind it and hide nothing.
      if (s == x) break;
      if ((s->style & WS_VISIBLE) && s->cx > 0 && s->cy > 0) r -= gpi::Region(ScreenRect(s));
    }
  }
  if (clipChildren && (w->style & WS_CLIPCHILDREN)) SubtractChildren(w, r);
  return r;
}

// paintQueued mirrors membership of the queue's paint list, so a handle stands there at most once
// however often the window is invalidated. Set and clear it only together with the list.
void QueuePaint(Window* w) {
  if (w->paintQueued || !w->queue) return;
  w->paintQueued = true;
  w->queue->paint.push_back(w->hwnd);
  Wake(w->queue);
}

void UnqueuePaint(Window* w) {
  if (!w->paintQueued) return;
  w->paintQueued = false;
  if (Queue* q = w->queue) q->paint.erase(std::remove(q->paint.begin(), q->paint.end(), w->hwnd), q->paint.end());
}

// Windows of other threads are left to their own queue. One already inside PaintNow is left out as
// well, so invalidating itself while painting does not send a nested WM_PAINT.
void NoteSyncPaint(Window* w) {
  if (w->queue != CurrentQueue() || w->inSyncPaint) return;
  if (std::find(syncPending.begin(), syncPending.end(), w->hwnd) == syncPending.end()) syncPending.push_back(w->hwnd);
}

// The counter goes out with each clip from QueryWindowClip; a holder compares it with
// VisGeneration to learn that its clip is out of date.
void GeometryChanged() { ++Sys().visGen; }

void InvalidateScreen(Window* w, const gpi::Region& screen, bool includeChildren) {
  if (!w || !OnScreen(w) || !IsVisible(w) || screen.Empty()) return;
  gpi::Region area = screen;
  // Clipped before the descent, so children receive only what lies inside their parent.
  area &= ClipRect(w);
  if (area.Empty()) return;
  // own is what w itself must draw. area stays whole for the children, which would otherwise lose
  // exactly the parts cut out here.
  gpi::Region own = area;
  if (ClipsChildren(w)) SubtractChildren(w, own);
  if (w == &Sys().desktop) {
    FillDesktop(own);
  } else if (!own.Empty()) {
    // Update regions are kept relative to the window, so they stay right when it moves. Desktop x
    // 110 to 120 in a window at 100 is stored as 10 to 20.
    POINTL o = ScreenOrigin(w);
    own.Offset(-o.x, -o.y);
    w->update |= own;
    QueuePaint(w);
    if (w->style & WS_SYNCPAINT) NoteSyncPaint(w);
  }
  // A parent that draws over its children spoils them when it repaints, so they are invalidated
  // even if the caller did not ask for it.
  if (includeChildren || !ClipsChildren(w))
    for (Window* c : w->children)
      if (c->style & WS_VISIBLE) InvalidateScreen(c, area, includeChildren);
}

void InvalidateScreenArea(const gpi::Region& screen) {
  {
    Lock lk(Sys().lock);
    InvalidateScreen(&Sys().desktop, screen, true);
  }
  FlushSyncPaint();
}

// Unlike InvalidateScreen this goes down only when asked. The region stays in desktop coordinates
// on the way, and each window converts its own copy.
void ValidateScreen(Window* w, const gpi::Region& screen, bool includeChildren) {
  if (!w || w == &Sys().desktop) return;
  gpi::Region local = screen;
  POINTL o = ScreenOrigin(w);
  local.Offset(-o.x, -o.y);
  w->update -= local;
  if (w->update.Empty()) UnqueuePaint(w);
  if (includeChildren)
    for (Window* c : w->children) ValidateScreen(c, screen, true);
}

uint64_t VisGeneration() {
  Lock lk(Sys().lock);
  return Sys().visGen;
}

// Clip, origin and generation are read under one lock, so they belong together. The outputs are
// untouched when the window is gone.
bool QueryWindowClip(HWND hwnd, bool screenPS, gpi::Region* clip, POINTL* origin, uint64_t* gen) {
  Lock lk(Sys().lock);
  Window* w = Find(hwnd);
  if (!w) return false;
  *gen = Sys().visGen;
  if (screenPS) {
    *clip = gpi::Region(ScreenRect(&Sys().desktop));
    *origin = POINTL{0, 0};
    return true;
  }
  *clip = VisibleRegion(w);
  *origin = ScreenOrigin(w);
  return true;
}

void PaintNow(HWND hwnd) {
  uint32_t began;
  {
    Lock lk(Sys().lock);
    Window* w = Find(hwnd);
    if (!w || w->inSyncPaint || w->update.Empty() || w->queue != CurrentQueue()) return;
    w->inSyncPaint = true;
    // Remembered to tell afterwards whether the procedure called WinBeginPaint. If the count is 7
    // before and after, it did not, and the update region is dropped so the window does not ask
    // again endlessly. If it is 8, whatever is in the region now was invalidated during the
    // painting and must stay.
    began = w->beginPaintCount;
  }
  WinSendMsg(hwnd, WM_PAINT, nullptr, nullptr);
  Lock lk(Sys().lock);
  // Looked up afresh, since the procedure may have destroyed the window.
  if (Window* w = Find(hwnd)) {
    w->inSyncPaint = false;
    if (w->beginPaintCount == began) {
      w->update.Clear();
      UnqueuePaint(w);
    }
  }
}

void FlushSyncPaint() {
  while (!syncPending.empty()) {
    HWND h = syncPending.front();
    // Taken off before painting, because the procedure may invalidate more windows or flush the
    // list itself.
    syncPending.erase(syncPending.begin());
    PaintNow(h);
  }
}

}  // namespace pm::win

using namespace pm::win;
using pm::core::SetError;

namespace {

// Whole-window invalidation of a handle, NULLHANDLE meaning the desktop.
Window* PaintTarget(HWND hwnd) { return FindChecked(hwnd ? hwnd : HWND_DESKTOP); }

// The region comes in window coordinates, null meaning the whole window. The inner block ends the
// lock before the flush, which sends messages.
BOOL Invalidate(HWND hwnd, const pm::gpi::Region* local, BOOL fIncludeChildren) {
  {
    Lock lk(Sys().lock);
    Window* w = PaintTarget(hwnd);
    if (!w) return FALSE;
    pm::gpi::Region screen = local ? *local : pm::gpi::Region(RECTL{0, 0, w->cx, w->cy});
    POINTL o = ScreenOrigin(w);
    screen.Offset(o.x, o.y);
    InvalidateScreen(w, screen, fIncludeChildren != FALSE);
  }
  FlushSyncPaint();
  return TRUE;
}

BOOL Validate(HWND hwnd, const pm::gpi::Region* local, BOOL fIncludeChildren) {
  Lock lk(Sys().lock);
  Window* w = PaintTarget(hwnd);
  if (!w) return FALSE;
  pm::gpi::Region screen = local ? *local : pm::gpi::Region(RECTL{0, 0, w->cx, w->cy});
  POINTL o = ScreenOrigin(w);
  screen.Offset(o.x, o.y);
  if (!local) {
    // All of it, including what lies outside the window's rectangle.
    w->update.Clear();
    UnqueuePaint(w);
  }
  ValidateScreen(w, screen, fIncludeChildren != FALSE);
  return TRUE;
}

}  // namespace

PM_EXTERN_C BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  if (!prcl) return Invalidate(hwnd, nullptr, fIncludeChildren);
  pm::gpi::Region r(*prcl);
  return Invalidate(hwnd, &r, fIncludeChildren);
}

PM_EXTERN_C BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
  if (!hrgn) return Invalidate(hwnd, nullptr, fIncludeChildren);
  pm::gpi::Region r;
  if (!pm::gpi::CopyRegion(hrgn, &r)) return FALSE;
  return Invalidate(hwnd, &r, fIncludeChildren);
}

PM_EXTERN_C BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  if (!prcl) return Validate(hwnd, nullptr, fIncludeChildren);
  pm::gpi::Region r(*prcl);
  return Validate(hwnd, &r, fIncludeChildren);
}

PM_EXTERN_C BOOL APIENTRY WinValidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
  if (!hrgn) return Validate(hwnd, nullptr, fIncludeChildren);
  pm::gpi::Region r;
  if (!pm::gpi::CopyRegion(hrgn, &r)) return FALSE;
  return Validate(hwnd, &r, fIncludeChildren);
}

PM_EXTERN_C BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Lock lk(Sys().lock);
  Window* w = FindChecked(hwnd);
  if (!w) return FALSE;
  // Works on a copy cut to the present size, as a window that shrank may hold pending parts beyond
  // its edge. The pending region itself stays as it is.
  pm::gpi::Region u = w->update;
  u &= RECTL{0, 0, w->cx, w->cy};
  if (prcl) *prcl = u.Bounds();
  return !u.Empty();
}

PM_EXTERN_C LONG APIENTRY WinQueryUpdateRegion(HWND hwnd, HRGN hrgn) {
  pm::gpi::Region u;
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w) return RGN_ERROR;
    u = w->update;
    u &= RECTL{0, 0, w->cx, w->cy};
  }
  if (!pm::gpi::StoreRegion(hrgn, u)) return RGN_ERROR;
  return u.Complexity();
}

PM_EXTERN_C BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  // Handles are gathered first and painted without the lock; a procedure may alter the tree, and
  // PaintNow checks each window again.
  std::vector<HWND> order;
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd);
    if (!w) return FALSE;
    // The window first, then its descendants, each one before its children.
    std::vector<Window*> stack{w};
    while (!stack.empty()) {
      Window* x = stack.back();
      stack.pop_back();
      if (!x->update.Empty() && x->queue == CurrentQueue()) order.push_back(x->hwnd);
      // Pushed last to first so the front child is popped first, and its whole subtree comes
      // before the next sibling.
      for (auto it = x->children.rbegin(); it != x->children.rend(); ++it) stack.push_back(*it);
    }
  }
  for (HWND h : order) PaintNow(h);
  return TRUE;
}

PM_EXTERN_C HPS APIENTRY WinGetPS(HWND hwnd) {
  if (!WinIsWindow(0, hwnd ? hwnd : HWND_DESKTOP)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  return pm::gpi::CreateWindowPS(hwnd ? hwnd : HWND_DESKTOP, false);
}

PM_EXTERN_C HPS APIENTRY WinGetScreenPS(HWND) { return pm::gpi::CreateWindowPS(HWND_DESKTOP, true); }

PM_EXTERN_C BOOL APIENTRY WinReleasePS(HPS hps) {
  if (!pm::gpi::ReleaseWindowPS(hps)) {
    SetError(PMERR_INV_HPS);
    return FALSE;
  }
  return TRUE;
}

PM_EXTERN_C HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  pm::gpi::Region update;
  POINTL origin;
  RECTL bounds{0, 0, 0, 0};
  {
    Lock lk(Sys().lock);
    Window* w = FindChecked(hwnd ? hwnd : HWND_DESKTOP);
    if (!w) return 0;
    update = w->update;
    update &= RECTL{0, 0, w->cx, w->cy};
    bounds = update.Bounds();
    // Recorded only if the update covers everything visible; after a partial paint, older pels may
    // still stem from an earlier palette. MoveCanCopyPixels relies on this.
    if (w != &Sys().desktop) {
      pm::gpi::Region all = VisibleRegion(w);
      POINTL o = ScreenOrigin(w);
      all.Offset(-o.x, -o.y);
      if ((all - update).Empty()) w->paintedPalette = ScreenSurface().PaletteGeneration();
    }
    // Cleared at the start rather than in WinEndPaint, so that anything invalidated during the
    // painting is kept for the next WM_PAINT.
    w->update.Clear();
    UnqueuePaint(w);
    ++w->beginPaintCount;
    origin = ScreenOrigin(w);
  }
  bool made = false;
  if (!hps) {
    hps = pm::gpi::CreateWindowPS(hwnd ? hwnd : HWND_DESKTOP, false);
    if (!hps) return 0;
    made = true;
  }
  // The caller's bounds were taken in window coordinates above; the presentation space gets the
  // region in desktop coordinates.
  update.Offset(origin.x, origin.y);
  if (!pm::gpi::BeginPaintPS(hps, hwnd ? hwnd : HWND_DESKTOP, update, made)) {
    SetError(PMERR_INV_HPS);
    return 0;
  }
  if (prclPaint) *prclPaint = bounds;
  return hps;
}

PM_EXTERN_C BOOL APIENTRY WinEndPaint(HPS hps) {
  bool release = false;
  if (!pm::gpi::EndPaintPS(hps, &release)) {
    SetError(PMERR_INV_HPS);
    return FALSE;
  }
  if (release) pm::gpi::ReleaseWindowPS(hps);
  pm::backend::Screen().Present();
  return TRUE;
}

PM_EXTERN_C BOOL APIENTRY WinLockVisRegions(HWND, BOOL fLock) {
  if (pm::gpi::LockVisRegions(fLock != FALSE)) return TRUE;
  SetError(PMERR_INVALID_FLAG);
  return FALSE;
}
