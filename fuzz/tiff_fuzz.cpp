// Feeds arbitrary bytes to the TIFF reader, and what it reads to the writer.
#include <cstdint>
#include <cstdio>

#include "tiff_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  TovImage* image = nullptr;
  // Writing is checked on pictures of a sane size only; a small file may declare a huge one.
  if (TiffLoadImage(nullptr, &image, in) == 0 && int64_t{image->width} * image->height <= (int64_t{1} << 18)) {
    static FILE* sink = std::fopen("/dev/null", "wb");
    for (int32_t bit : {tiffbit::kLzw, tiffbit::kCcittG4}) {
      TovSetAttr(image, TOV_ATTR_COMPRESSION, bit);
      if (sink) TiffSaveImage(nullptr, image, sink);
    }
  }
  TovDeleteImage(image);
  std::fclose(in);
  return 0;
}
