#include "load_save.h"
#include "pcx/pcx.h"

// The reader's diagnostic lines would flood the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::LoadAndSave(data, size, PcxLoadImage, PcxSaveImage);
}
