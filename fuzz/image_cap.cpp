// Every fuzz target links this in place of the image library's TovCreateImage (through the
// linker's --wrap): a few input bytes may declare a picture of gigabytes, whose making and
// clearing would take all the run's time and show no path of the reader the small ones miss.
// The readers keep their own limits; only the fuzz build refuses larger pictures, as a machine
// short of memory would.
#include <algorithm>
#include <cstdint>

#include "fuzz_limits.h"
#include "tov/image.h"

namespace {
int64_t inputSize = 0;
}  // namespace

void fuzz::SetInputSize(size_t size) { inputSize = static_cast<int64_t>(size); }

extern "C" int __real_TovCreateImage(TovImage** image, int32_t width, int32_t height, int32_t bitCount,
                                     int32_t xResolution, int32_t yResolution, int32_t model);

extern "C" int __wrap_TovCreateImage(TovImage** image, int32_t width, int32_t height, int32_t bitCount,
                                     int32_t xResolution, int32_t yResolution, int32_t model) {
  const int64_t cap = std::min(fuzz::kMaxPixels, fuzz::kBasePixels + fuzz::kPixelsPerByte * inputSize);
  if (int64_t{width} * height > cap) {
    if (image) *image = nullptr;
    return TOV_ERR_NOMEMORY;
  }
  return __real_TovCreateImage(image, width, height, bitCount, xResolution, yResolution, model);
}
