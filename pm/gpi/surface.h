// A framebuffer that presentation spaces draw into: the screen, and later memory bitmaps.
// Pixels are 32-bit 0x00RRGGBB or 8-bit palette indexes; row 0 is the bottom row, so device
// coordinates are the platform's (origin bottom left, y up). A true-colour bitmap is held in
// 24 bits (blue, green, red, rows padded to 4 bytes: the layout of its bits) while it is only
// read from; whatever draws on a surface calls Widen first, which makes it 32 bits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "pm/pmtypes.h"

namespace pm::gpi {

// Blue, green, red pels to 0x00RRGGBB; nothing is read past the last pel.
void Row24To32(uint32_t* dst, const uint8_t* src, long n);

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void Create(int cx, int cy, int bits);  // bits 8, 24 or 32
  // A 24-bit surface becomes 32 bits in place; others are left as they are. False (and still
  // 24 bits) without memory for it: the caller then draws nothing. Lock held.
  bool Widen();
  int Width() const { return cx_; }
  int Height() const { return cy_; }
  int Bits() const { return bits_; }
  size_t Stride() const { return stride_; }
  // Every call counts as a write of the pels: copies kept of them are dropped.
  uint8_t* Row(int y) {
    if (!written_.load(std::memory_order_relaxed)) written_.store(true, std::memory_order_relaxed);
    return pixels_.get() + size_t(y) * stride_;
  }
  const uint8_t* Row(int y) const { return pixels_.get() + size_t(y) * stride_; }
  uint32_t PixelMask() const { return maskOverride_ ? maskOverride_ : bits_ == 8 ? 0xffu : 0xffffffu; }
  // Bitmaps of 1 and 4 bits keep mixes and raster operations inside their indexes.
  void SetPixelMask(uint32_t mask) { maskOverride_ = mask; }

  uint32_t MapRGB(uint32_t rgb);             // device pixel nearest to 0x00RRGGBB
  uint32_t ToRGB(uint32_t pixel) const;      // 0x00RRGGBB of a device pixel
  uint32_t RawPixel(int x, int y) const;     // caller checks bounds
  const std::array<uint32_t, 256>& Palette() const { return palette_; }
  // 8-bit surfaces: replaces palette entries (the hardware palette of the screen, the colour table
  // of a bitmap). Entries beyond n repeat entry 0, so MapRGB never picks them.
  void SetPalette(const uint32_t* rgb, int n);
  void SetPaletteEntry(int i, uint32_t rgb);
  // Counts the changes of the palette, so pels painted before a change can be told from later ones.
  uint64_t PaletteGeneration() const { return paletteGen_.load(std::memory_order_relaxed); }

  // Changed area since the last TakeDirty, for drivers that present only what changed.
  void AddDirty(const RECTL& r);
  bool TakeDirty(RECTL* r);

  std::mutex& Lock() { return lock_; }  // held while pixels are read or written

  // The pels at 1/k in both directions from (px, py) through a table, which the block transfer
  // keeps for a source it shrinks again and again (blit.cpp); empty once the pels were written.
  // Lock held.
  struct Reduction {
    int k = 0, px = 0, py = 0;
    std::array<uint8_t, 256> lut{};
    std::unique_ptr<Surface> pels;
  };
  Reduction& KeptReduction() const;

 private:
  int cx_ = 0, cy_ = 0, bits_ = 32;
  uint32_t maskOverride_ = 0;
  bool nearestUsed_ = false;  // nearest_ holds answers
  void ForgetNearest();
  size_t stride_ = 0;
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Zeroed by the allocator: a large block comes as fresh pages, so the pels cost no writes and
  // no memory until they are drawn.
  std::unique_ptr<uint8_t[], Free> pixels_;
  std::array<uint32_t, 256> palette_{};
  std::atomic<uint64_t> paletteGen_{1};
  std::vector<int16_t> nearest_;  // 15-bit RGB -> index cache for 8-bit surfaces, -1 unknown
  RECTL dirty_{0, 0, 0, 0};
  bool hasDirty_ = false;
  std::mutex lock_;
  mutable Reduction reduction_;
  // Its own cache line: the threads of a banded blit all pass here for every row they write.
  alignas(64) mutable std::atomic<bool> written_{true};
};

}  // namespace pm::gpi
