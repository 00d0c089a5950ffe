/*
 * Loads fuzz bytes as TGA, then saves small pictures to memory.
 */
#include "load_save.h"
#include "tga/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Odd sizes load with a cancelling progress record.
  return fuzz::LoadAndSave(data, size, TgaLoadImage, TgaSaveImage);
}
