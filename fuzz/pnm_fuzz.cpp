// Feeds arbitrary bytes to the PBM/PGM/PPM reader, and what it reads to the writer.
#include <cstdint>

#include "load_save.h"
#include "pnm/pnm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadThenWrite(data, size, PnmLoadImage, PnmSaveImage);
}
