// Colour values: the default logical colour table, the system colours, and the resolution of a
// colour attribute (CLR_, SYSCLR_, index or RGB) to 0x00RRGGBB.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pm/pmgpi.h"

namespace pm::gpi {

uint32_t DefaultColorRGB(LONG index);  // 0..15
std::array<uint32_t, 256> DefaultHardwarePalette();
bool SysColorRGB(LONG sysclr, uint32_t* rgb);  // SYSCLR_* values
void SetSysColorRGB(LONG sysclr, uint32_t rgb);

// The logical colour table of a presentation space.
struct ColorTable {
  bool rgbMode = false;          // LCOLF_RGB: positive values are RGB
  std::vector<uint32_t> entries;  // index -> RGB when not in RGB mode; empty = the default 16
  bool Resolve(LONG color, bool background, uint32_t* rgb) const;
};

}  // namespace pm::gpi
