// Bit and nibble order tables of the 1- and 4-bit row moves.
#pragma once

#include <array>
#include <cstdint>

// Entry v holds v with its eight bits in opposite order: 0x06 gives 0x60.
constexpr std::array<uint8_t, 256> TovMakeBitReverse() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (v & (1 << b)) r |= 0x80 >> b;
    t[v] = static_cast<uint8_t>(r);
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> TovBitReverse = TovMakeBitReverse();

// Exchanges the two 4-bit halves of each byte, so 0x3A gives 0xA3; the mask drops what the left
// shift pushes above bit 7.
constexpr std::array<uint8_t, 256> TovMakeNibbleSwap() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>((v << 4 | v >> 4) & 0xFF);
  return t;
}
inline constexpr std::array<uint8_t, 256> TovNibbleSwap = TovMakeNibbleSwap();
