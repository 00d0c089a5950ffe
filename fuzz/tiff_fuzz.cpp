// Feeds arbitrary bytes to the TIFF reader, and what it reads to the writer.
#include <cstdint>
#include <cstdio>

#include "load_save.h"
#include "tiff_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both codings the writer has.
  const fuzz::SaveFn saveBoth = [](TovProgress* progress, TovImage* image, FILE* sink) {
    for (int32_t bit : {tiffbit::kLzw, tiffbit::kCcittG4}) {
      TovSetAttr(image, TOV_ATTR_COMPRESSION, bit);
      TiffSaveImage(progress, image, sink);
    }
    return 0;
  };
  return fuzz::ReadThenWrite(data, size, TiffLoadImage, saveBoth);
}
