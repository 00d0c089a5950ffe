#include "desktop.h"

#include <algorithm>

#include "paint.h"

namespace pm::win {

void ResizeDesktop(LONG cx, LONG cy) {
  Lock lk(Sys().lock);
  System& s = Sys();
  if (!s.ready) return;  // the desktop takes the screen's size when it is made
  if (s.desktop.cx == cx && s.desktop.cy == cy) return;
  s.desktop.cx = cx;
  s.desktop.cy = cy;
  s.input.pointer.x = std::clamp<LONG>(s.input.pointer.x, 0, std::max<LONG>(cx - 1, 0));
  s.input.pointer.y = std::clamp<LONG>(s.input.pointer.y, 0, std::max<LONG>(cy - 1, 0));
  GeometryChanged();
  // The new framebuffer holds nothing yet: the desktop fills its part, every window repaints.
  InvalidateScreen(&s.desktop, gpi::Region(RECTL{0, 0, cx, cy}), true);
}

}  // namespace pm::win
