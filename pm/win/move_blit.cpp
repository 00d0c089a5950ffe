// A window moved without a change of size keeps what stays visible by one copy on the screen, so
// only what it newly shows is painted. The copy takes only pels that are surely the window's.
#include <algorithm>
#include <cstring>
#include <vector>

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
  if (target.Empty() || (dx == 0 && dy == 0)) return;
  struct Band {
    LONG y1, y2;
    std::vector<RECTL> spans;
  };
  std::vector<Band> bands;
  target.ForEachRect([&](const RECTL& r) {
    if (bands.empty() || bands.back().y1 != r.yBottom) bands.push_back(Band{r.yBottom, r.yTop, {}});
    bands.back().spans.push_back(r);
  });
  // Rows are written in the order that reads every source row before it is overwritten: from the
  // top down when moving up; within a row from the right when moving right.
  if (dy > 0) std::reverse(bands.begin(), bands.end());
  if (dx > 0)
    for (Band& b : bands) std::reverse(b.spans.begin(), b.spans.end());
  gpi::Surface& fb = ScreenSurface();
  std::lock_guard g(fb.Lock());
  const size_t px = size_t(fb.Bits() / 8);
  for (const Band& b : bands) {
    const LONG first = dy > 0 ? b.y2 - 1 : b.y1, step = dy > 0 ? -1 : 1;
    for (LONG y = first; y >= b.y1 && y < b.y2; y += step) {
      uint8_t* to = fb.Row(y);
      const uint8_t* from = fb.Row(y - dy);
      for (const RECTL& s : b.spans)
        std::memmove(to + size_t(s.xLeft) * px, from + size_t(s.xLeft - dx) * px, size_t(s.xRight - s.xLeft) * px);
    }
  }
  fb.AddDirty(target.Bounds());
}

}  // namespace pm::win
