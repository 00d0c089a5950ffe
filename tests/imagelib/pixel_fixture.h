// Small images and a recording progress record for the pixel-operation tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "image_ptr.h"
#include "tov/image.h"

inline TovImagePtr MakeImage(int32_t w, int32_t h, int32_t bits, int32_t model) {
  TovImage* image = nullptr;
  TovCreateImage(&image, w, h, bits, 0, 0, model);
  return TovImagePtr(image);
}
inline TovImagePtr MakeGray(int32_t w, int32_t h) { return MakeImage(w, h, 8, TOV_MODEL_GRAY); }
inline TovImagePtr MakeColor(int32_t w, int32_t h) { return MakeImage(w, h, 24, TOV_MODEL_TRUECOLOR); }

inline TovImagePtr Copy(const TovImage* image) {
  TovImage* copy = nullptr;
  TovCopyImage(image, &copy);
  return TovImagePtr(copy);
}

// Bytes per pixel of 8- and 24-bit images.
inline int Bpp(const TovImage* image) { return image->bitCount / 8; }

// Channel c of pixel (x, y) of an 8- or 24-bit image, coordinates clamped into the image.
inline uint8_t& At(TovImage* image, int x, int y, int c = 0) {
  x = x < 0 ? 0 : (x >= image->width ? image->width - 1 : x);
  return TovGetRowAddress(image, y)[x * Bpp(image) + c];
}
inline uint8_t At(const TovImage* image, int x, int y, int c = 0) { return At(const_cast<TovImage*>(image), x, y, c); }

inline void FillRandom(TovImage* image, uint32_t seed, int lo = 0, int hi = 255) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(lo, hi);
  for (int y = 0; y < image->height; ++y) {
    uint8_t* row = TovGetRowAddress(image, y);
    for (int i = 0; i < image->rowBytes; ++i) row[i] = static_cast<uint8_t>(dist(gen));
  }
}

inline void Fill(TovImage* image, uint8_t value) {
  for (int y = 0; y < image->height; ++y)
    for (int i = 0; i < image->rowBytes; ++i) TovGetRowAddress(image, y)[i] = value;
}

inline bool SamePixels(const TovImage* a, const TovImage* b) {
  if (a->rowBytes != b->rowBytes || a->height != b->height) return false;
  for (int y = 0; y < a->height; ++y)
    if (!std::equal(TovGetRowAddress(a, y), TovGetRowAddress(a, y) + a->rowBytes, TovGetRowAddress(b, y)))
      return false;
  return true;
}

// Records every (done, total) call; answers "stop" once done reaches cancelAt (0: never).
struct ProgressLog {
  TovProgress record{};
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  uint32_t cancelAt = 0;

  explicit ProgressLog(uint32_t cancelAfter = 0) : cancelAt(cancelAfter) {
    record.callback = &ProgressLog::Callback;
    record.userData = this;
  }
  TovProgress* get() { return &record; }
  static int Callback(TovProgress* p) {
    auto* self = static_cast<ProgressLog*>(p->userData);
    self->calls.emplace_back(p->done, p->total);
    return self->cancelAt != 0 && p->done == self->cancelAt ? 1 : 0;
  }
  // Calls 1..n of n followed by the closing 0, 0.
  bool RowsThenEnd(uint32_t n) const {
    if (calls.size() != n + 1) return false;
    for (uint32_t i = 0; i < n; ++i)
      if (calls[i] != std::make_pair(i + 1, n)) return false;
    return calls.back() == std::make_pair(0u, 0u);
  }
};
