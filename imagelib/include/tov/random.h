// Pseudo-random numbers 0..32767 for the noise filter and the randomised error diffusion.
// Every operation owns its generator, so operations on different threads share no state (the C
// library's rand() would). The recurrence is the C standard's example rand().
#pragma once

#include <cstdint>

// A seed for one operation: 1 for the first in the process (the state of a generator nobody
// seeded), fresh values afterwards so that repeated passes do not add the same noise.
uint32_t TovNextRandomSeed();

class TovRandom {
 public:
  explicit TovRandom(uint32_t seed) : state_(seed) {}
  TovRandom() : TovRandom(TovNextRandomSeed()) {}

  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};
