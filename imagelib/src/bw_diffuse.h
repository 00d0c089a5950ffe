// Serpentine error diffusion of grey rows to black and white, with the error partly dropped
// (loss) and randomly moved between neighbours (random).
#pragma once

#include <cstdint>

#include "tov/random.h"
#include "work_buffer.h"

class TovBwDiffuser {
 public:
  // kind 1 Floyd-Steinberg, 2 Stucki, 3 Jarvis-Judice-Ninke; false when out of memory.
  bool Init(int kind, int32_t width, int loss, int random);
  // Row y (even rows left to right): sets the bits of the white pixels of a zeroed output row.
  void Row(int32_t y, const uint8_t* gray, int threshold, uint8_t* bits);

 private:
  struct Tap {
    int row, offset, weight;
  };
  int32_t W(int weight, int e) const { return weights_[static_cast<size_t>(weight) * 511 + static_cast<size_t>(e + 255)]; }

  int kind_ = 1, loss_ = 0, random_ = 0, border_ = 1, rowCount_ = 2;
  int32_t width_ = 0;
  const Tap* taps_ = nullptr;
  int tapCount_ = 0;
  TovWorkBuffer<int32_t> weights_;  // weight w, error e: weights_[w * 511 + e + 255]
  TovWorkBuffer<int32_t> errors_;
  int32_t* rows_[3] = {};  // current, next, the one after
  TovRandom rng_;
};
