// Feeds arbitrary bytes to the GIF reader, and what it reads to the writer.
#include <cstdint>

#include "gif/gif.h"
#include "load_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadThenWrite(data, size, GifLoadImage, GifSaveImage);
}
