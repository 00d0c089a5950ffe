// Feeds arbitrary bytes to the bitmap reader, and what it reads to the writer.
#include <cstdint>
#include <cstdio>

#include "fmt/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  TovImage* image = nullptr;
  if (BmpLoadImage(nullptr, &image, in) == 0) {
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (sink) BmpSaveImage(nullptr, image, sink);
  }
  TovDeleteImage(image);
  std::fclose(in);
  return 0;
}
