#include "tov/random.h"

#include <atomic>

uint32_t TovNextRandomSeed() {
  static std::atomic<uint32_t> calls{0};
  const uint32_t n = calls.fetch_add(1, std::memory_order_relaxed);
  if (n == 0) return 1;
  // Spread consecutive call numbers over the whole state space.
  uint32_t z = n * 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}
