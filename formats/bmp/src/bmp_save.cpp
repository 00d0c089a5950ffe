#include <algorithm>
#include <vector>

#include "fmt/bmp.h"
#include "fmt/format.h"
#include "fmt/stream_io.h"

namespace {

void Put16(uint8_t*& p, uint32_t v) {
  fmtio::StoreLE16(p, v);
  p += 2;
}
void Put32(uint8_t*& p, uint32_t v) {
  fmtio::StoreLE32(p, v);
  p += 4;
}

}  // namespace

int BmpSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  const TovProgressEnd end(progress);
  TovImageInfo info;
  TovQueryImageInfo(image, &info);
  const int entries = info.bitCount <= 8 ? 1 << info.bitCount : 0;
  const uint32_t offBits = 54 + 4 * static_cast<uint32_t>(entries);

  // A Windows 3 header with the palette behind it, written in one piece.
  std::vector<uint8_t> head(offBits);
  uint8_t* p = head.data();
  *p++ = 'B';
  *p++ = 'M';
  // Readers compare the file size with the file; the record keeps images below 2 GiB.
  Put32(p, offBits + static_cast<uint32_t>(info.pixelBytes));
  Put32(p, 0);
  Put32(p, offBits);
  Put32(p, 40);
  Put32(p, static_cast<uint32_t>(info.width));
  Put32(p, static_cast<uint32_t>(info.height));
  Put16(p, 1);
  Put16(p, static_cast<uint32_t>(info.bitCount));
  Put32(p, 0);
  Put32(p, 0);
  Put32(p, static_cast<uint32_t>(info.xResolution));
  Put32(p, static_cast<uint32_t>(info.yResolution));
  Put32(p, 0);
  Put32(p, 0);
  if (entries) {
    TovColor colors[256];
    TovGetPalette(image, 0, entries, colors);
    for (int i = 0; i < entries; ++i) {
      *p++ = colors[i].blue;
      *p++ = colors[i].green;
      *p++ = colors[i].red;
      *p++ = 0;
    }
  }
  int rc = std::fwrite(head.data(), 1, head.size(), stream) == head.size() ? 0 : FMT_ERR_WRITE;

  // The rows are stored bottom row first and padded as the file wants them: write them in place,
  // a block at a time.
  const size_t rowBytes = static_cast<size_t>(info.rowBytes);
  const int32_t block = static_cast<int32_t>(std::max<size_t>(1, (size_t{1} << 20) / rowBytes));
  const uint8_t* base = TovGetRowAddress(image, 0);
  for (int32_t row = 0; rc == 0 && row < info.height;) {
    const int32_t rows = std::min(block, info.height - row);
    const size_t bytes = rowBytes * static_cast<size_t>(rows);
    if (std::fwrite(base + rowBytes * static_cast<size_t>(row), 1, bytes, stream) != bytes) {
      rc = FMT_ERR_WRITE;
      break;
    }
    for (const int32_t end = row + rows; row < end; ++row)
      if (FormatRowDone(progress, static_cast<uint32_t>(row + 1), static_cast<uint32_t>(info.height))) {
        rc = TOV_ERR_CANCELLED;
        break;
      }
  }
  return rc;
}
