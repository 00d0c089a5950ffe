// Feeds arbitrary bytes to the bitmap reader, and what it reads to the writer.
#include <cstdint>

#include "fmt/bmp.h"
#include "load_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadThenWrite(data, size, BmpLoadImage, BmpSaveImage);
}
