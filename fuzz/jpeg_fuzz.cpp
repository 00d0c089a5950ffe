// Feeds arbitrary bytes to the JPEG reader, and what it reads to the writer.
#include <algorithm>
#include <cstdint>

#include "jpeg_image.h"
#include "load_save.h"

namespace {

// The largest picture any frame header in the bytes declares. libjpeg makes up the data of a
// short file, so a small input declaring a large picture would spend the time of a real one
// decoding made-up data; such inputs show nothing new and are skipped. No coding holds more
// than a few hundred pixels a byte, so a picture beyond that is mostly made up.
int64_t LargestDeclaredPicture(const uint8_t* data, size_t size) {
  int64_t largest = 0;
  for (size_t i = 0; i + 9 <= size; ++i) {
    const uint8_t m = data[i + 1];
    if (data[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
    const int64_t height = data[i + 5] << 8 | data[i + 6], width = data[i + 7] << 8 | data[i + 8];
    largest = std::max(largest, width * height);
  }
  return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t declared = LargestDeclaredPicture(data, size);
  if (declared > fuzz::kMaxPixels || declared > 1024 * static_cast<int64_t>(size)) return 0;
  return fuzz::ReadThenWrite(data, size, JpegLoadImage, JpegSaveImage);
}
