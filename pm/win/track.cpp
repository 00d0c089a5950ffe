// Tracking a rectangle with the mouse or the keyboard (WinTrackRect): moving or sizing by the
// edges given in TF_ flags, on a grid, within minimum and maximum sizes and a boundary. The loop
// takes the pointer and key messages itself and dispatches everything else.
#include <algorithm>

#include "frame_int.h"

namespace pm::frame {
namespace {

// Runs a modal loop that turns pointer movement or arrow keys into a new rectangle and shows it as
// an inverted frame on the screen. The distance from the starting point goes through one function
// that applies the grid, the size limits and the boundary, and the frame is redrawn when the
// result differs. A starting point may be left beforehand in a per-thread variable, which the next
// tracking run on that thread uses up. The caller's rectangle is written only when the user
// accepts.
bool IsMouse(ULONG msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_EXTMOUSEFIRST && msg <= WM_EXTMOUSELAST);
}

// Rounds toward zero to a multiple of the grid: with a grid of 8, 13 becomes 8 and -13 becomes -8.
// A grid of 0 or 1 leaves the distance as it is, which also avoids a division by zero.
LONG Snap(LONG d, LONG grid) { return grid > 1 ? d / grid * grid : d; }

// Works from the starting rectangle, not the current one, so delta is the whole distance since
// tracking began and rounding doesn't pile up from step to step.
RECTL Apply(const TRACKINFO& ti, const RECTL& start, ULONG edges, POINTL delta) {
  if (ti.fs & TF_GRID) delta = POINTL{Snap(delta.x, ti.cxGrid), Snap(delta.y, ti.cyGrid)};
  RECTL r = start;
  // TF_MOVE covers the edge bits together. All of them set means the rectangle moves with its size
  // kept; a subset means sizing by those edges.
  const bool move = (edges & TF_MOVE) == TF_MOVE;
  if (move) {
    r.xLeft += delta.x, r.xRight += delta.x, r.yBottom += delta.y, r.yTop += delta.y;
  } else {
    if (edges & TF_LEFT) r.xLeft += delta.x;
    if (edges & TF_RIGHT) r.xRight += delta.x;
    if (edges & TF_BOTTOM) r.yBottom += delta.y;
    if (edges & TF_TOP) r.yTop += delta.y;
    // The size stays within its limits; the edge that moves gives way.
    auto limit = [](LONG& lo, LONG& hi, bool movingLo, LONG min, LONG max) {
      // A maximum below the minimum is raised to it, so the minimum wins. Example: dragging the
      // left edge of 100..200 by 80 gives 180..200; with a minimum of 50 the left edge goes back
      // to 150 and the right edge stays.
      LONG size = std::clamp(hi - lo, std::max<LONG>(min, 0), std::max(max, min));
      if (movingLo) lo = hi - size;
      else hi = lo + size;
    };
    limit(r.xLeft, r.xRight, edges & TF_LEFT, ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x);
    limit(r.yBottom, r.yTop, edges & TF_BOTTOM, ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y);
  }
  const RECTL& b = ti.rclBoundary;
  if (ti.fs & TF_ALLINBOUNDARY) {
    if (move) {
      // Shifts the whole rectangle back by the amount it sticks out, so its size is kept: with a
      // boundary from 0, a left edge at -30 moves both sides right by 30.
      LONG dx = std::max<LONG>(0, b.xLeft - r.xLeft) - std::max<LONG>(0, r.xRight - b.xRight);
      LONG dy = std::max<LONG>(0, b.yBottom - r.yBottom) - std::max<LONG>(0, r.yTop - b.yTop);
      r.xLeft += dx, r.xRight += dx, r.yBottom += dy, r.yTop += dy;
    } else {
      // Sizing cuts the edges at the boundary instead, after the size limits have been applied.
      r.xLeft = std::max(r.xLeft, b.xLeft), r.xRight = std::min(r.xRight, b.xRight);
      r.yBottom = std::max(r.yBottom, b.yBottom), r.yTop = std::min(r.yTop, b.yTop);
    }
  } else if ((ti.fs & TF_PARTINBOUNDARY) && move) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    // Keeps at least one column and one row inside. For a width of 100 and a boundary of 0..500,
    // xLeft may run from -99 to 499.
    LONG x = std::clamp(r.xLeft, b.xLeft - w + 1, b.xRight - 1), y = std::clamp(r.yBottom, b.yBottom - h + 1, b.yTop - 1);
    r = RECTL{x, y, x + w, y + h};
  }
  return r;
}

// The tracking frame, drawn by inverting so that drawing it twice removes it.
void DrawTracking(HWND coords, const TRACKINFO& ti, const RECTL& rc) {
  HPS hps = WinGetScreenPS(HWND_DESKTOP);
  if (!hps) return;
  POINTL o{0, 0};
  // Mapping the point (0, 0) yields the offset from the caller's coordinates to the desktop's.
  WinMapWindowPoints(coords, HWND_DESKTOP, &o, 1);
  RECTL r{rc.xLeft + o.x, rc.yBottom + o.y, rc.xRight + o.x, rc.yTop + o.y};
  LONG bx = std::max<LONG>(ti.cxBorder, 1), by = std::max<LONG>(ti.cyBorder, 1);
  InvertBox(hps, RECTL{r.xLeft, r.yTop - by, r.xRight, r.yTop});
  InvertBox(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + by});
  // The side strips stop short of the top and bottom strips; a corner inverted twice would vanish
  // from the frame.
  InvertBox(hps, RECTL{r.xLeft, r.yBottom + by, r.xLeft + bx, r.yTop - by});
  InvertBox(hps, RECTL{r.xRight - bx, r.yBottom + by, r.xRight, r.yTop - by});
  WinReleasePS(hps);
}

// A starting point in desktop coordinates, good for one tracking run.
struct Origin {
  bool set = false;
  POINTL pt{0, 0};
};
thread_local Origin origin;

}  // namespace

void SetTrackOrigin(HWND hwnd, MPARAM mp) {
  POINTL p{SHORT1FROMMP_S(mp), SHORT2FROMMP_S(mp)};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  origin.set = true;
  origin.pt = p;
}

BOOL TrackRect(HWND coords, HWND capture, TRACKINFO* ti, bool keyboard) {
  if (!ti) return FALSE;
  HAB hab = WinQueryAnchorBlock(capture ? capture : coords);
  const RECTL start = ti->rclTrack;
  ULONG edges = ti->fs & TF_MOVE;
  const bool mouse = !keyboard && (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000);
  POINTL from;
  if (origin.set && mouse) from = origin.pt;
  else WinQueryPointerPos(HWND_DESKTOP, &from);
  // Cleared even when it wasn't used, so that an old point can't shift a later run.
  origin.set = false;
  WinMapWindowPoints(HWND_DESKTOP, coords, &from, 1);
  POINTL keys{0, 0};
  HWND before = WinQueryCapture(HWND_DESKTOP);
  if (capture) WinSetCapture(HWND_DESKTOP, capture);
  RECTL cur = start;
  DrawTracking(coords, *ti, cur);
  BOOL accepted = FALSE;
  bool done = false;
  QMSG q;
  while (!done) {
    if (!WinGetMsg(hab, &q, 0, 0, 0)) {
      WinPostMsg(q.hwnd, WM_QUIT, q.mp1, q.mp2);  // the loop above ours must see it too
      break;
    }
    RECTL next = cur;
    if (IsMouse(q.msg)) {
      if (!keyboard) {
        POINTL p = q.ptl;
        WinMapWindowPoints(HWND_DESKTOP, coords, &p, 1);
        // Measured from the first point, so the rectangle follows the pointer without drift. With
        // no edge chosen, pointer movement changes nothing.
        if (edges) next = Apply(*ti, start, edges, POINTL{p.x - from.x, p.y - from.y});
      }
      // If button 1 was down at the start, its release accepts; otherwise a press does. The
      // position in this last message still counts, because the comparison below runs before the
      // loop ends.
      if (mouse && q.msg == WM_BUTTON1UP) accepted = TRUE, done = true;
      if (!mouse && q.msg == WM_BUTTON1DOWN) accepted = TRUE, done = true;
    } else if (q.msg == WM_CHAR) {
      USHORT fs = SHORT1FROMMP(q.mp1), vk = SHORT2FROMMP(q.mp2);
      if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY)) {
        switch (vk) {
          case VK_ESC: done = true; break;
          case VK_NEWLINE:
          case VK_ENTER: accepted = TRUE, done = true; break;
          case VK_LEFT:
          case VK_RIGHT:
          case VK_UP:
          case VK_DOWN: {
            // Keyboard sizing without an edge: the first arrow chooses it.
            if (!edges) edges = vk == VK_LEFT ? TF_LEFT : vk == VK_RIGHT ? TF_RIGHT : vk == VK_UP ? TF_TOP : TF_BOTTOM;
            // Steps add up before they are put on the grid, so small ones aren't lost: with a grid
            // of 8 and steps of 3, the third press reaches 9 and moves the edge by 8.
            if (vk == VK_LEFT) keys.x -= ti->cxKeyboard;
            if (vk == VK_RIGHT) keys.x += ti->cxKeyboard;
            if (vk == VK_DOWN) keys.y -= ti->cyKeyboard;
            if (vk == VK_UP) keys.y += ti->cyKeyboard;
            next = Apply(*ti, start, edges, keys);
            break;
          }
          default: break;
        }
      }
    } else {
      WinDispatchMsg(hab, &q);
      continue;
    }
    if (next.xLeft != cur.xLeft || next.xRight != cur.xRight || next.yBottom != cur.yBottom || next.yTop != cur.yTop) {
      DrawTracking(coords, *ti, cur);
      cur = next;
      DrawTracking(coords, *ti, cur);
    }
  }
  DrawTracking(coords, *ti, cur);
  // Capture goes back only if it is still ours; a dispatched message may have changed it.
  if (capture && WinQueryCapture(HWND_DESKTOP) == capture) WinSetCapture(HWND_DESKTOP, before);
  if (accepted) ti->rclTrack = cur;
  return accepted;
}

}  // namespace pm::frame

// Button 1 being up at the call selects keyboard mode, where pointer movement is ignored but a
// button press still accepts.
PM_EXTERN_C BOOL APIENTRY WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti) {
  if (!pti) return FALSE;
  HWND coords = hwnd ? hwnd : HWND_DESKTOP;
  // The pointer must be held by a window of this thread: the given one, else the focus.
  HWND capture = coords;
  if (capture == HWND_DESKTOP || capture == HWND_OBJECT) capture = WinQueryCapture(HWND_DESKTOP);
  if (!capture) capture = WinQueryFocus(HWND_DESKTOP);
  if (!capture) capture = WinQueryActiveWindow(HWND_DESKTOP);
  return pm::frame::TrackRect(coords, capture, pti, !(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000));
}
