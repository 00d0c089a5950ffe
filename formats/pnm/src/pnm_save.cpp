#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "pnm/pnm.h"
#include "pnm_pixels.h"

namespace {

enum class Raster { Bitmap, Grey, GreyWidened, Colour, Truecolour };

// The raw form for each depth and model an image can have. Packed grey and palette images (which
// the compression query does not offer, but a save by format id reaches) are widened to P5 and P6.
bool ChooseRaster(const TovImageInfo& info, Raster& raster) {
  switch (info.model) {
    case TOV_MODEL_BW:
      raster = Raster::Bitmap;
      return info.bitCount == 1;
    case TOV_MODEL_GRAY:
      raster = info.bitCount == 8 ? Raster::Grey : Raster::GreyWidened;
      return info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8;
    case TOV_MODEL_PALETTE:
      raster = Raster::Colour;
      return info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8;
    case TOV_MODEL_TRUECOLOR:
      raster = Raster::Truecolour;
      return info.bitCount == 24;
    default:
      return false;
  }
}

int SavePnm(TovProgress* progress, TovImage* image, FILE* stream) {
  TovImageInfo info;
  TovQueryImageInfo(image, &info);
  Raster raster;
  if (!ChooseRaster(info, raster)) return FMT_ERR_VARIANT;

  char head[64];
  const bool bitmap = raster == Raster::Bitmap;
  const bool grey = raster == Raster::Grey || raster == Raster::GreyWidened;
  const int headLen =
      bitmap ? std::snprintf(head, sizeof head, "%c%c\n%d %d\n", 'P', '4', info.width, info.height)
             : std::snprintf(head, sizeof head, "%c%c\n%d %d\n%d\n", 'P', grey ? '5' : '6', info.width, info.height, 255);
  if (std::fwrite(head, 1, static_cast<size_t>(headLen), stream) < static_cast<size_t>(headLen)) return FMT_ERR_WRITE;

  const size_t width = static_cast<size_t>(info.width);
  const size_t rowLen = bitmap ? (width + 7) / 8 : grey ? width : 3 * width;
  // Rows go out in blocks of about a megabyte: small writes would cost more than the rows.
  const size_t blockRows =
      std::min(static_cast<size_t>(info.height), std::max<size_t>(1, (size_t{1} << 20) / rowLen));
  std::vector<uint8_t> block(blockRows * rowLen);
  // A colour row as TovGetRows gives it, for packed grey and palette images.
  std::vector<uint8_t> widened(raster == Raster::Colour || raster == Raster::GreyWidened
                                   ? std::max(3 * width, static_cast<size_t>(info.rowBytes))
                                   : 0);
  size_t held = 0;
  auto drain = [&] {
    const size_t n = held * rowLen;
    held = 0;
    return std::fwrite(block.data(), 1, n, stream) == n;
  };

  const auto total = static_cast<uint32_t>(info.height);
  for (uint32_t done = 1; done <= total; ++done) {
    const int32_t r = info.height - static_cast<int32_t>(done);
    const uint8_t* row = TovGetRowAddress(image, r);
    uint8_t* out = block.data() + held * rowLen;
    switch (raster) {
      case Raster::Bitmap:
        for (size_t i = 0; i < rowLen; ++i) out[i] = static_cast<uint8_t>(~row[i]);
        break;
      case Raster::Grey:
        std::memcpy(out, row, rowLen);
        break;
      case Raster::GreyWidened:
        TovGetRows(image, r, 1, widened.data(), TOV_ROWS_GRAY);
        std::memcpy(out, widened.data(), rowLen);
        break;
      case Raster::Colour:
        TovGetRows(image, r, 1, widened.data(), TOV_ROWS_COLOR);
        SwapRedBlue(out, widened.data(), width);
        break;
      case Raster::Truecolour:
        SwapRedBlue(out, row, width);
        break;
    }
    if (++held == blockRows && !drain()) return FMT_ERR_WRITE;
    // The bitmap form reports no progress per row. A cancel keeps the rows done so far.
    if (!bitmap && FormatRowDone(progress, done, total)) {
      if (!drain()) return FMT_ERR_WRITE;
      return TOV_ERR_CANCELLED;
    }
  }
  if (!drain()) return FMT_ERR_WRITE;
  if (std::fflush(stream) != 0 || std::ferror(stream)) return FMT_ERR_WRITE;
  return TOV_OK;
}

}  // namespace

int PnmSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  TovProgressEnd scope(progress);
  try {
    return SavePnm(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
