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
void QueuePaint(Window* w);
void UnqueuePaint(Window* w);
void GeometryChanged();  // visible regions must be computed again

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
