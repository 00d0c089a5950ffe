// Bitmap reader: OS/2 1.x (12-byte) and 2.x (16 to 64 bytes) information headers and the Windows
// 3, 4 and 5 headers, alone or as the first bitmap of a bitmap array ("BA"); 1, 4, 8 and 24 bits in
// one plane, uncompressed (bottom-up or top-down) or run-length encoded (8, 4 and 24 bits).
// Refused: bit fields, Huffman and other compressions, other depths, more than one plane, top-down
// run-length data, headers, palettes or pixels that reach past the file, palettes that reach into
// the pixels, and pixels that index past the palette the file gives.
#include <algorithm>
#include <optional>
#include <vector>

#include "bmp_layout.h"
#include "bmp_rle.h"
#include "fmt/bmp.h"
#include "fmt/format.h"

namespace bmp {
namespace {

bool IsBlack(const TovColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(const TovColor& c) { return c.red == 255 && c.green == 255 && c.blue == 255; }

// A grey image needs the whole ramp: with fewer entries its pixels would not be grey levels.
bool IsFullGreyRamp(const TovColor* palette, int entries, int bitCount) {
  if (entries != 1 << bitCount) return false;
  for (int i = 0; i < entries; ++i) {
    const auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
    if (palette[i].red != level || palette[i].green != level || palette[i].blue != level) return false;
  }
  return true;
}

int ReadPalette(fmtio::ByteReader& in, const BmpLayout& layout, TovImage* image) {
  const int entries = layout.paletteEntries;
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * layout.entrySize);
  if (in.Read(bytes.data(), bytes.size()) != bytes.size()) return FMT_ERR_READ;
  TovColor colors[256];
  for (int i = 0; i < entries; ++i) {
    const uint8_t* p = &bytes[static_cast<size_t>(i) * layout.entrySize];
    colors[i] = {p[0], p[1], p[2]};
  }
  TovSetPalette(image, 0, entries, colors);
  // One bit is black and white only when its two entries say so; other pairs keep their colours.
  if (layout.bitCount == 1 && !(IsBlack(image->palette[0]) && IsWhite(image->palette[1])))
    TovSetAttr(image, TOV_ATTR_MODEL, TOV_MODEL_PALETTE);
  if (layout.bitCount > 1 && IsFullGreyRamp(colors, entries, layout.bitCount))
    TovSetAttr(image, TOV_ATTR_MODEL, TOV_MODEL_GRAY);
  return 0;
}

// True when every pixel of the rows indexes one of the entries the file gave.
bool IndicesFit(const uint8_t* row, size_t rowBytes, int32_t rows, int32_t width, int bits, int entries) {
  if (bits > 8 || entries >= 1 << bits) return true;
  for (int32_t y = 0; y < rows; ++y, row += rowBytes) {
    int highest = 0;
    if (bits == 8) {
      highest = *std::max_element(row, row + width);
    } else if (bits == 4) {
      for (int32_t x = 0; x < width; ++x) highest = std::max(highest, (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    } else {
      for (int32_t x = 0; x < width; ++x) highest |= (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    if (highest >= entries) return false;
  }
  return true;
}

// Indices are checked as the rows come in, so the cost follows the data read.
int ReadRawRows(fmtio::ByteReader& in, const BmpLayout& layout, TovImage* image, TovProgress* progress) {
  const size_t rowBytes = static_cast<size_t>(image->rowBytes);
  const int32_t height = image->height;
  const auto fit = [&](const uint8_t* rows, int32_t count) {
    return IndicesFit(rows, rowBytes, count, image->width, layout.bitCount, layout.paletteEntries);
  };
  if (layout.topDown) {
    for (int32_t i = 0; i < height; ++i) {
      uint8_t* row = TovGetRowAddress(image, height - 1 - i);
      if (in.Read(row, rowBytes) != rowBytes) return FMT_ERR_READ;
      if (!fit(row, 1)) return FMT_ERR_DATA;
      if (FormatRowDone(progress, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(height))) return TOV_ERR_CANCELLED;
    }
    return 0;
  }
  // Bottom-up rows lie in the file as in the image: read them in blocks straight into place.
  const int32_t block = static_cast<int32_t>(std::max<size_t>(1, (size_t{1} << 20) / rowBytes));
  uint8_t* base = TovGetRowAddress(image, 0);
  for (int32_t row = 0; row < height;) {
    const int32_t rows = std::min(block, height - row);
    const size_t bytes = rowBytes * static_cast<size_t>(rows);
    uint8_t* first = base + rowBytes * static_cast<size_t>(row);
    if (in.Read(first, bytes) != bytes) return FMT_ERR_READ;
    if (!fit(first, rows)) return FMT_ERR_DATA;
    for (const int32_t end = row + rows; row < end; ++row)
      if (FormatRowDone(progress, static_cast<uint32_t>(row + 1), static_cast<uint32_t>(height)))
        return TOV_ERR_CANCELLED;
  }
  return 0;
}

// Decodes the run-length rows; pixels no run reaches keep index 0, which every palette has.
int ReadRleRows(fmtio::ByteReader& in, const BmpLayout& layout, TovImage* image, TovProgress* progress) {
  const int32_t height = image->height;
  const int bits = image->bitCount;
  const int32_t limit = bits == 24 ? image->rowBytes / 3 : image->rowBytes * 8 / bits;
  auto finished = [&](int32_t rows) {
    return FormatRowDone(progress, static_cast<uint32_t>(rows), static_cast<uint32_t>(height));
  };
  int32_t x = 0, y = 0;
  uint8_t delta[2];
  while (y < height) {
    const RleRow row{TovGetRowAddress(image, y), image->width, limit, bits, bits == 24 ? 256 : layout.paletteEntries};
    switch (DecodeBmpRleRow(in, row, x, delta)) {
      case RleEnd::kLine:
        x = 0;
        if (finished(++y)) return TOV_ERR_CANCELLED;
        break;
      case RleEnd::kBitmap:
        while (y < height)
          if (finished(++y)) return TOV_ERR_CANCELLED;
        break;
      case RleEnd::kDelta: {
        // The skipped pixels keep their creation value (index 0).
        x += delta[0];
        const int32_t target = y + delta[1];
        if (x > limit || target >= height) return FMT_ERR_DATA;
        while (y < target)
          if (finished(++y)) return TOV_ERR_CANCELLED;
        break;
      }
      case RleEnd::kEndOfData:
        // Only a last row already full may do without its closing escape.
        if (y != height - 1 || x < image->width) return FMT_ERR_READ;
        if (finished(++y)) return TOV_ERR_CANCELLED;
        break;
      case RleEnd::kBadRun: return FMT_ERR_DATA;
    }
  }
  return 0;
}

}  // namespace
}  // namespace bmp

int BmpLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  using namespace bmp;
  if (!image) return TOV_ERR_INVALID;
  *image = nullptr;
  // The stream stands at the file's first byte; a pipe cannot tell how much follows.
  fmtio::ByteReader in(stream);
  const std::optional<uint64_t> available = in.Remaining();
  BmpLayout layout;
  if (const int rc = ReadBmpLayout(in, available ? static_cast<int64_t>(*available) : -1, layout)) return rc;

  const int32_t model = layout.bitCount == 1 ? TOV_MODEL_BW : layout.bitCount == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
  TovImage* created = nullptr;
  if (const int rc = TovCreateImage(&created, layout.width, layout.height, layout.bitCount, layout.xResolution,
                                    layout.yResolution, model))
    return rc;
  TovImagePtr img(created);
  int64_t paletteEnd = layout.paletteStart;
  if (layout.bitCount <= 8) {
    if (const int rc = ReadPalette(in, layout, img.get())) return rc;
    paletteEnd += static_cast<int64_t>(layout.paletteEntries) * layout.entrySize;
  }
  TovSetAttr(img.get(), TOV_ATTR_COMPRESSION, static_cast<int32_t>(layout.rle ? COMPRESSION_RLE : COMPRESSION_NONE));
  TovSetAttr(img.get(), TOV_ATTR_FORMAT, FORMAT_BMP);
  // The layout keeps the palette clear of the pixel data, so the pixels always lie ahead.
  if (!in.Skip(static_cast<uint64_t>(layout.pixelStart - paletteEnd))) return FMT_ERR_READ;

  const TovProgressEnd end(progress);
  const int rc = layout.rle ? ReadRleRows(in, layout, img.get(), progress) : ReadRawRows(in, layout, img.get(), progress);
  if (rc) return rc;
  *image = img.release();
  return 0;
}
