// Reading and writing one pixel of a 1- or 4-bit row (most significant bit or high nibble first).
#pragma once

#include <cstdint>

inline int TovGetPacked(const uint8_t* row, int32_t x, int bits) {
  return bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

// 1 bit: set for any nonzero value; 4 bits: the low nibble of the value.
inline void TovPutPacked(uint8_t* row, int32_t x, int bits, int value) {
  if (bits == 1) {
    const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = value ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
  } else {
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                : static_cast<uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
  }
}
