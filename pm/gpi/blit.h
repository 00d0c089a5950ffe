// Block transfer: copies a source rectangle of one surface onto a target rectangle of another,
// stretching by dropping or repeating rows and columns (target pel i takes source pel
// floor(i * source size / target size), as the view's own coordinate mapping truncates),
// converting pixel formats and combining pattern, source and destination by a raster
// operation. The hot cases run from precomputed column tables with whole rows copied where
// rows repeat. Surface locks held by the caller.
#pragma once

#include <array>
#include <cstdint>

#include "region.h"
#include "surface.h"

namespace pm::gpi {

struct BlitJob {
  Surface* dst = nullptr;
  const Region* clip = nullptr;  // device coordinates of dst
  RECTL dstRect{};               // half-open
  const Surface* src = nullptr;  // nullptr when the operation uses no source
  RECTL srcRect{};               // half-open, in src pixels
  uint8_t rop = 0xCC;
  bool srcMono = false;          // src holds 0/1
  bool dstMono = false;          // dst holds 0/1
  bool reduce = false;           // shrinking a 1-bit source: combine dropped pels ...
  bool reduceAnd = false;        // ... by AND (else OR)
  bool halftone = false;         // only pels with (x + y) even
  // Source pixel to target pixel: an 8-bit source through lut; a 32-bit source copied to a
  // 32-bit target, matched to the target's palette on an 8-bit one, and compared with backRgb
  // (equal gives 0) on a 1-bit target.
  std::array<uint32_t, 256> lut{};
  bool lutIdentity = false;
  int srcTableSize = 256;  // indexes an 8-bit source uses
  int lutOffset = -1;      // >= 0 when lut[v] == v + lutOffset for every index used
  uint32_t backRgb = 0;
  // The pattern (for ROPs that use it): fg where its bit is 1, bg where 0; nullptr is solid fg.
  uint32_t patFg = 0, patBg = 0;
  const uint8_t* pattern = nullptr;
  LONG patX = 0, patY = 0;
};

void Blit(BlitJob& job);

// Copies the pels of target - (dx, dy) to target within one surface, in place: the two may
// overlap. target lies inside the surface, and so does its source.
void MoveWithin(Surface& s, const Region& target, LONG dx, LONG dy);

// True when the raster operation reads the source / the pattern.
inline bool RopUsesSource(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
inline bool RopUsesPattern(uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0F; }

}  // namespace pm::gpi
