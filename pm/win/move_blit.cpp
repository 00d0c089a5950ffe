// A window moved without a change of size keeps what stays visible by one copy on the screen, so
// only what it newly shows is painted. The copy takes only pels that are surely the window's.
#include "gpi/blit.h"
#include "paint.h"

namespace pm::win {
namespace {

bool Shown(const Window* c) { return (c->style & WS_VISIBLE) && c->cx > 0 && c->cy > 0; }

template <class F>
bool AllInTree(const Window* w, F&& f) {
  if (!f(w)) return false;
  for (const Window* c : w->children)
    if ((c->style & WS_VISIBLE) && !AllInTree(c, f)) return false;
  return true;
}

}  // namespace

bool MoveCanCopyPixels(const Window* w) {
  if (w->style & WS_PARENTCLIP) return false;  // it draws outside itself, over its parent
  const gpi::Surface& fb = ScreenSurface();
  const bool indexed = fb.Bits() == 8;
  const uint64_t palette = fb.PaletteGeneration();
  Queue* self = CurrentQueue();
  // Another thread's window may be painting with the clip it had before the move.
  return AllInTree(w, [&](const Window* x) {
    return x->queue == self && (!indexed || x->paintedPalette == palette);
  });
}

gpi::Region OwnPixels(const Window* w) {
  gpi::Region r(ClipRect(w));
  for (const Window* x = w; x->parent && !r.Empty(); x = x->parent) {
    const bool desktop = x->parent == &Sys().desktop;
    bool above = true;
    for (const Window* s : x->parent->children) {
      if (s == x) {
        above = false;
        continue;
      }
      if (!Shown(s)) continue;
      if (!desktop && (s->style & WS_PARENTCLIP)) r -= gpi::Region(ClipRect(x->parent));
      else if (above || (!desktop && !(s->style & WS_CLIPSIBLINGS))) r -= gpi::Region(ScreenRect(s));
    }
  }
  return r;
}

gpi::Region PendingPaintOver(const Window* w) {
  gpi::Region r;
  for (const Window* a = w->parent; a && a != &Sys().desktop; a = a->parent)
    if (!(a->style & WS_CLIPCHILDREN) && !a->update.Empty()) {
      gpi::Region u = a->update;
      POINTL o = ScreenOrigin(a);
      u.Offset(o.x, o.y);
      r |= u;
    }
  return r;
}

void MoveScreenPixels(const gpi::Region& target, LONG dx, LONG dy) {
  gpi::Surface& fb = ScreenSurface();
  std::lock_guard g(fb.Lock());
  gpi::MoveWithin(fb, target, dx, dy);
}

}  // namespace pm::win
