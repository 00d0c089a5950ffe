// Targa writer: 8-bit palette and grey images with a 256-entry map, 24-bit true colour,
// uncompressed or run-length encoded, bottom row first.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "tga/tga.h"

namespace {

constexpr size_t kHeaderSize = 18;
constexpr size_t kPacketPixels = 128;

struct TgaLayout {
  uint8_t mapType, type, depth;
  uint16_t mapLength;
  uint8_t mapEntryBits;
};

void WriteTgaHeader(const TgaLayout& l, int32_t width, int32_t height, fmtio::ByteWriter& out) {
  uint8_t h[kHeaderSize] = {};
  h[1] = l.mapType;
  h[2] = l.type;
  fmtio::StoreLE16(h + 5, l.mapLength);
  h[7] = l.mapEntryBits;
  fmtio::StoreLE16(h + 12, static_cast<uint32_t>(width));
  fmtio::StoreLE16(h + 14, static_cast<uint32_t>(height));
  h[16] = l.depth;
  out.Write(h, sizeof h);
}

// Packets of one row: a run of n >= 2 equal pixels (at most 128) as 0x80 + n - 1 and the pixel;
// stretches of lone pixels as one raw packet of at most 128, n - 1 and the pixels.
template <size_t Bytes>
size_t FindTgaRunsAndPack(const uint8_t* row, size_t width, uint8_t* out) {
  auto same = [row](size_t a, size_t b) { return std::memcmp(row + a * Bytes, row + b * Bytes, Bytes) == 0; };
  uint8_t* o = out;
  for (size_t i = 0; i < width;) {
    size_t n = 1;
    while (i + n < width && n < kPacketPixels && same(i, i + n)) ++n;
    if (n >= 2) {
      *o++ = static_cast<uint8_t>(0x80 + n - 1);
      std::memcpy(o, row + i * Bytes, Bytes);
      o += Bytes;
      i += n;
      continue;
    }
    // A pixel is lone when the next one differs from it.
    size_t count = 1;
    while (i + count < width && count < kPacketPixels && !(i + count + 1 < width && same(i + count, i + count + 1)))
      ++count;
    *o++ = static_cast<uint8_t>(count - 1);
    std::memcpy(o, row + i * Bytes, count * Bytes);
    o += count * Bytes;
    i += count;
  }
  return static_cast<size_t>(o - out);
}

void WriteTgaRleRow(const uint8_t* row, size_t width, size_t bytes, fmtio::ByteWriter& out) {
  // At worst every pixel takes a packet byte of its own (lone pixels between pairs).
  uint8_t* dst = out.Reserve(width * (bytes + 1));
  out.Commit(bytes == 3 ? FindTgaRunsAndPack<3>(row, width, dst) : FindTgaRunsAndPack<1>(row, width, dst));
}

int SaveTga(TovProgress* progress, TovImage* image, FILE* stream) {
  TovImageInfo info;
  TovQueryImageInfo(image, &info);
  if (info.bitCount < 8) return FMT_ERR_VARIANT;
  // Width and height are 16-bit fields.
  if (info.width > 0xFFFF || info.height > 0xFFFF) return FMT_ERR_VARIANT;
  const bool rle = info.compression == static_cast<int32_t>(COMPRESSION_RLE);
  const bool trueColor = info.model == TOV_MODEL_TRUECOLOR;
  TgaLayout layout{};
  if (trueColor) {
    layout = {0, 2, 24, 0, 0};
  } else {
    layout = {1, static_cast<uint8_t>(info.model == TOV_MODEL_GRAY ? 3 : 1), 8, 256, 24};
  }
  if (rle) layout.type += 8;

  fmtio::ByteWriter out(stream);
  WriteTgaHeader(layout, info.width, info.height, out);
  if (!trueColor) {
    std::array<TovColor, 256> palette{};
    TovGetPalette(image, 0, 256, palette.data());
    out.Write(reinterpret_cast<const uint8_t*>(palette.data()), sizeof palette);  // blue, green, red each
  }
  const size_t bytes = trueColor ? 3 : 1;
  for (int32_t r = 0; r < info.height; ++r) {
    const uint8_t* row = TovGetRowAddress(image, r);
    if (rle) {
      WriteTgaRleRow(row, static_cast<size_t>(info.width), bytes, out);
    } else {
      out.Write(row, static_cast<size_t>(info.width) * bytes);
    }
    if (FormatRowDone(progress, static_cast<uint32_t>(r + 1), static_cast<uint32_t>(info.height)))
      return TOV_ERR_CANCELLED;
  }
  return out.Finish() ? int{TOV_OK} : int{FMT_ERR_WRITE};
}

}  // namespace

int TgaSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  TovProgressEnd scope(progress);
  try {
    return SaveTga(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
