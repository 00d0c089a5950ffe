// Geometry, visible regions, update regions and WM_PAINT scheduling (lock held unless noted).
#pragma once

#include "gpi/surface.h"
#include "window.h"

namespace pm::win {

POINTL ScreenOrigin(const Window* w);       // desktop coordinates of the window's (0,0)
RECTL ScreenRect(const Window* w);          // the window's own rectangle on the desktop
RECTL ClipRect(const Window* w);            // ... clipped by every ancestor
gpi::Region VisibleRegion(const Window* w, bool clipChildren = true);  // what drawing may touch

// Adds a desktop-coordinate region to the update regions of w and, as the platform does, of its
// descendants (always when includeChildren, else only under a parent without WS_CLIPCHILDREN).
void InvalidateScreen(Window* w, const gpi::Region& screen, bool includeChildren);
void ValidateScreen(Window* w, const gpi::Region& screen, bool includeChildren);
// The same for an area of the screen over every window in it, the desktop's part filled at once;
// then paints what asked for synchronous painting (lock NOT held).
void InvalidateScreenArea(const gpi::Region& screen);
void QueuePaint(Window* w);
void UnqueuePaint(Window* w);
void GeometryChanged();  // visible regions must be computed again

// Moving by copying the screen (move_blit.cpp). Whether the window's pels may follow it: its
// whole tree belongs to this thread, draws only inside itself and was painted since the last
// change of the screen's palette.
bool MoveCanCopyPixels(const Window* w);
// The part of the screen that certainly shows the window's tree and nothing else: its rectangle
// clipped by its ancestors, less the windows above it and the siblings beneath that draw over it.
gpi::Region OwnPixels(const Window* w);
// What ancestors that draw over their children will still paint, in desktop coordinates.
gpi::Region PendingPaintOver(const Window* w);
// Copies the pels of target - (dx, dy) to target on the screen; target and source may overlap.
void MoveScreenPixels(const gpi::Region& target, LONG dx, LONG dy);

// Windows of this thread that asked for synchronous painting and were invalidated; painted by
// FlushSyncPaint once the lock is released.
void NoteSyncPaint(Window* w);
void FlushSyncPaint();  // lock NOT held
// Sends WM_PAINT now and validates afterwards when the procedure did not paint (lock NOT held).
void PaintNow(HWND hwnd);

// For the presentation spaces (lock NOT held): the clip of a window's drawing in device
// coordinates and the device position of its origin; false when the window is gone.
bool QueryWindowClip(HWND hwnd, bool screenPS, gpi::Region* clip, POINTL* origin, uint64_t* gen);
uint64_t VisGeneration();
gpi::Surface& ScreenSurface();

}  // namespace pm::win
