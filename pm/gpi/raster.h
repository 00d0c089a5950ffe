// The rasteriser: pixel operations on a surface, always clipped to a device region. The graphics
// engine grows here (lines, areas, blits); the window manager only fills rectangles.
#pragma once

#include "region.h"
#include "surface.h"

namespace pm::gpi {

// Combines a source pixel with a destination pixel by an FM_ mix (FM_DEFAULT = overpaint).
uint32_t MixPixel(LONG mix, uint32_t dst, uint32_t src, uint32_t mask);

// Fills the half-open device rectangle r with a device pixel value. The caller holds the
// surface lock.
void FillRect(Surface& s, const RECTL& r, const Region& clip, uint32_t pixel, LONG mix = FM_OVERPAINT);

// Mixes a device pixel into the half-open span [x1, x2) of row y, which the caller has clipped to
// the surface. The caller holds the surface lock.
void MixSpan(Surface& s, LONG y, LONG x1, LONG x2, uint32_t pixel, LONG mix);

}  // namespace pm::gpi
