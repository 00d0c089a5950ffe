/*
 * Writes an image of up to 8 bits as a GIF87a file with one global colour table and one sequential
 * image. SaveGif builds everything before the code stream in memory, feeds the rows to the encoder
 * and closes with the terminating block and trailer. Write errors are collected at the end from
 * the stream's error flag.
 */
#include <memory>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "gif/gif.h"
#include "gif_encoder.h"

namespace {

// Spreads packed pixels to one per byte, the leftmost taken from the high bits: 4-bit byte 0xA3
// gives 10, then 3.
void UnpackRow(const uint8_t* row, int width, int bits, uint8_t* pixels) {
  if (bits == 4) {
    for (int i = 0; i < width; ++i) pixels[i] = static_cast<uint8_t>(i & 1 ? row[i / 2] & 15 : row[i / 2] >> 4);
  } else {
    for (int i = 0; i < width; ++i) pixels[i] = static_cast<uint8_t>(row[i / 8] >> (7 - i % 8) & 1);
  }
}

int SaveGif(TovProgress* progress, TovImage* image, FILE* stream) {
  TovImageInfo info;
  TovQueryImageInfo(image, &info);
  const int bits = info.bitCount;
  if (bits > 8) return FMT_ERR_VARIANT;
  // The file's sizes are 16-bit: a larger image cannot be written truthfully.
  if (info.width > 0xFFFF || info.height > 0xFFFF) return FMT_ERR_VARIANT;
  auto encoder = std::make_unique<GifEncoder>();
  std::vector<uint8_t> pixels(static_cast<size_t>(info.width));

  const int entries = 1 << bits;
  // Zeroed first, so an entry that TovGetPalette leaves untouched is written as black.
  TovColor palette[256] = {};
  TovGetPalette(image, 0, entries, palette);
  // The flag byte holds the table size as bits - 1: for 4 bits it is 0xB3, announcing 16 colours.
  std::vector<uint8_t> head = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0,
                               static_cast<uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)), 0, 0};
  fmtio::StoreLE16(&head[6], static_cast<uint32_t>(info.width));
  fmtio::StoreLE16(&head[8], static_cast<uint32_t>(info.height));
  for (int i = 0; i < entries; ++i) head.insert(head.end(), {palette[i].red, palette[i].green, palette[i].blue});
  // The image block starts behind the palette, at 13 + 3 * entries, which is 61 for 16 colours.
  const size_t at = head.size();
  head.insert(head.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  fmtio::StoreLE16(&head[at + 5], static_cast<uint32_t>(info.width));
  fmtio::StoreLE16(&head[at + 7], static_cast<uint32_t>(info.height));
  // GIF has no code size below 2, so a 1-bit image uses 2 and its clear code is 4.
  const int minCodeSize = bits == 1 ? 2 : bits;
  head.push_back(static_cast<uint8_t>(minCodeSize));
  std::fwrite(head.data(), 1, head.size(), stream);

  GifInitEncoder(*encoder, stream, minCodeSize + 1);
  int result = TOV_OK;
  const auto total = static_cast<uint32_t>(info.height);
  // Rows are stored bottom up, while the file wants the top row first.
  for (int r = info.height - 1; r >= 0; --r) {
    const uint8_t* row = TovGetRowAddress(image, r);
    if (bits == 8) {
      GifCompressPixels(*encoder, row, pixels.size());
    } else {
      UnpackRow(row, info.width, bits, pixels.data());
      GifCompressPixels(*encoder, pixels.data(), pixels.size());
    }
    // A cancel still ends the file properly; the program deletes it.
    if (FormatRowDone(progress, total - static_cast<uint32_t>(r), total)) {
      result = TOV_ERR_CANCELLED;
      break;
    }
  }
  GifFlushEncoder(*encoder);
  static constexpr uint8_t kTail[] = {0x00, 0x3B};
  std::fwrite(kTail, 1, sizeof kTail, stream);
  std::fflush(stream);
  // The error flag is sticky, so this also catches earlier failed writes, and it takes precedence
  // over a cancel.
  if (std::ferror(stream)) result = FMT_ERR_WRITE;
  return result;
}

}  // namespace

int GifSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  TovProgressEnd scope(progress);
  try {
    return SaveGif(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
