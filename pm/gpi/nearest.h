// The nearest entry of an 8-bit surface's palette for many colours in a row: a small cache in
// front of Surface::MapRGB. The surface lock is held by the caller.
#pragma once

#include <array>
#include <cstdint>

#include "surface.h"

namespace pm::gpi {

class Nearest {
 public:
  explicit Nearest(Surface& s) : s_(s) { key_.fill(0xffffffffu); }
  uint8_t operator()(uint32_t rgb) {
    rgb &= 0xffffff;
    const size_t h = ((rgb * 2654435761u) >> 20) & 4095;
    if (key_[h] != rgb) {
      key_[h] = rgb;
      val_[h] = uint8_t(s_.MapRGB(rgb));
    }
    return val_[h];
  }

 private:
  Surface& s_;
  std::array<uint32_t, 4096> key_;
  std::array<uint8_t, 4096> val_{};
};

}  // namespace pm::gpi
