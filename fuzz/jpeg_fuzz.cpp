// Feeds arbitrary bytes to the JPEG reader, and what it reads to the writer.
#include <algorithm>
#include <cstdint>

#include "jpeg_image.h"
#include "load_save.h"

namespace {

// The largest picture any frame header in the bytes declares. libjpeg makes up the data of a
// short file, so a small input declaring a picture near the record's limit would spend the time
// and memory of a real one; such inputs show nothing new and are skipped.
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
  if (LargestDeclaredPicture(data, size) > (int64_t{1} << 24)) return 0;
  return fuzz::ReadThenWrite(data, size, JpegLoadImage, JpegSaveImage, int64_t{1} << 18);
}
