// Logical palettes and the screen's hardware palette. On the 8-bit screen (the palette manager)
// the framebuffer holds hardware slots; realising a palette for the window with the focus gives
// its entries slots of their own (slots 0-14 and 255 keep the system colours), so animating a
// realised palette recolours the screen at once. Elsewhere a palette only names colours.
// GpiLock held for everything here.
#pragma once

#include <cstdint>
#include <vector>

#include "pm/pmgpi.h"
#include "region.h"
#include "surface.h"

namespace pm::gpi {

struct Palette {
  HPAL hpal = 0;
  ULONG options = 0;
  std::vector<uint32_t> entries;  // 0xFFRRGGBB: PC_ flags in the high byte
  std::vector<uint8_t> slots;     // hardware slot of each entry while realised
  std::vector<bool> owned;        // the entry was given its slot (not a shared or nearest one)
  // Each entry's colour when it was realised. Bitmaps keep colours, not indexes: a colour drawn
  // after an animation still finds the slot its entry had, as an index into the palette would.
  std::vector<uint32_t> realizedRgb;
  int selected = 0;               // presentation spaces it is selected into
  uint32_t Rgb(size_t i) const { return i < entries.size() ? entries[i] & 0xffffff : 0; }
  uint32_t RealizedRgb(size_t i) const { return i < realizedRgb.size() ? realizedRgb[i] : Rgb(i); }
};

Palette* FindPalette(HPAL hpal);
// True while pal's entries own their hardware slots on the current screen.
bool IsRealized(const Palette* pal);
// The hardware slot for entry i of pal on screen s (its own slot, else the nearest colour).
uint32_t PaletteSlot(const Palette* pal, size_t i, Surface& s);
// Realises pal in the foreground: returns the number of hardware entries that changed and, in
// stale, the part of the screen whose pels show a changed entry (their windows must repaint).
ULONG RealizeForeground(Palette* pal, Surface& screen, Region* stale);

}  // namespace pm::gpi
