// GIF reader: 87a and 89a files, the first image of the file with its local or the global colour
// table, sequential or interlaced, 1 to 8 bits (kept as 1, 4 or 8 bits; 1 bit only for black and
// white, two other colours as 4 bits); extensions are skipped, and
// an image whose data ends early keeps zeroed rows. Refused: other signatures, files without an
// image, LZW code sizes outside 2..11, and data cut off inside a block.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "fmt/format.h"
#include "fmt/stream_io.h"
#include "gif/gif.h"
#include "gif_decoder.h"

namespace {

// Reads entries colours (red, green, blue in the file) as blue, green, red; false when short.
bool GifReadColorTable(TovColor* buffer, int entries, fmtio::ByteReader& in) {
  uint8_t rgb[256 * 3];
  const size_t n = static_cast<size_t>(entries) * 3;
  if (in.Read(rgb, n) < n) return false;
  for (int i = 0; i < entries; ++i) buffer[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]};
  return true;
}

bool IsColor(TovColor c, uint8_t level) { return c.blue == level && c.green == level && c.red == level; }

void PackRow(const uint8_t* pixels, int width, int bits, uint8_t* row) {
  // Values beyond the depth (corrupt data) are cut to it, so they never reach a neighbour.
  if (bits == 4) {
    for (int i = 0; i + 1 < width; i += 2) row[i / 2] = static_cast<uint8_t>((pixels[i] & 15) << 4 | (pixels[i + 1] & 15));
    if (width & 1) row[width / 2] = static_cast<uint8_t>((pixels[width - 1] & 15) << 4);
    return;
  }
  for (int b = 0; b < (width + 7) / 8; ++b) {
    const int end = std::min(8, width - 8 * b);
    uint8_t v = 0;
    for (int k = 0; k < end; ++k) v |= static_cast<uint8_t>((pixels[8 * b + k] & 1) << (7 - k));
    row[b] = v;
  }
}

int GifReadImageData(TovProgress* progress, GifDecoder& d, fmtio::ByteReader& in, TovImage* image, int width,
                     int height, bool interlaced) {
  const int c = in.Get();
  if (c < 0) return FMT_ERR_READ;
  if (c < 2 || c > 11) return FMT_ERR_DATA;
  GifInitDecoder(d, in, c);
  std::vector<uint8_t> buffer(static_cast<size_t>(width));

  struct Pass {
    int start, step;
  };
  static constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  static constexpr Pass kSequential[] = {{0, 1}};
  const Pass* passes = interlaced ? kInterlaced : kSequential;
  const int passCount = interlaced ? 4 : 1;

  uint32_t done = 0;
  for (int p = 0; p < passCount; ++p) {
    // A pass whose first row lies beyond a short image is empty.
    for (int y = passes[p].start; y < height; y += passes[p].step) {
      uint8_t* row = TovGetRowAddress(image, height - 1 - y);
      // Rows were created zeroed, so once the data is over they can stay as they are.
      if (!GifDecoderDrained(d)) {
        if (image->bitCount == 8) {
          GifNextPixels(d, row, static_cast<size_t>(width));
        } else {
          GifNextPixels(d, buffer.data(), buffer.size());
          PackRow(buffer.data(), width, image->bitCount, row);
        }
        if (d.truncated) return FMT_ERR_READ;
      }
      if (FormatRowDone(progress, ++done, static_cast<uint32_t>(height))) return TOV_ERR_CANCELLED;
    }
  }
  return TOV_OK;
}

int LoadGif(TovProgress* progress, TovImage** image, FILE* stream) {
  fmtio::ByteReader in(stream);
  auto decoder = std::make_unique<GifDecoder>();

  uint8_t signature[6];
  if (in.Read(signature, 6) < 6) return FMT_ERR_READ;
  if (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0) return FMT_ERR_STRUCTURE;

  uint8_t screen[7];
  if (in.Read(screen, 7) < 7) return FMT_ERR_READ;
  TovColor palette[256] = {};
  int entries = 0;
  int colorBits = (screen[4] & 7) + 1;
  if (screen[4] & 0x80) {
    entries = 1 << colorBits;
    if (!GifReadColorTable(palette, entries, in)) return FMT_ERR_READ;
  }

  for (;;) {
    const int b = in.Get();
    if (b < 0) return FMT_ERR_READ;
    if (b == 0x3B) return FMT_ERR_NOIMAGE;
    if (b == 0x2C) break;
    if (b == 0x21) {
      if (in.Get() < 0) return FMT_ERR_READ;
      GifSkipSubBlocks(in);
    }
  }

  uint8_t descriptor[9];
  if (in.Read(descriptor, 9) < 9) return FMT_ERR_READ;
  const int width = fmtio::LoadLE16(descriptor + 4);
  const int height = fmtio::LoadLE16(descriptor + 6);
  const uint8_t flags = descriptor[8];
  if (flags & 0x80) {
    colorBits = (flags & 7) + 1;
    entries = 1 << colorBits;
    if (!GifReadColorTable(palette, entries, in)) return FMT_ERR_READ;
  }
  // A 1-bit image is black and white (index 0 black, 1 white), and is shown so whatever its
  // palette: two other colours make a 4-bit palette image, as the library keeps two colours.
  const bool blackWhite = entries == 0 || (IsColor(palette[0], 0) && IsColor(palette[1], 255));
  const int bits = colorBits == 1 && blackWhite ? 1 : colorBits <= 4 ? 4 : 8;

  TovImage* created = nullptr;
  if (const int rc = TovCreateImage(&created, width, height, bits, 0, 0, bits == 1 ? TOV_MODEL_BW : TOV_MODEL_PALETTE))
    return rc;
  TovImagePtr owned(created);
  TovSetAttr(created, TOV_ATTR_FORMAT, FORMAT_GIF);
  TovSetAttr(created, TOV_ATTR_COMPRESSION, COMPRESSION_LZW);

  if (const int rc = GifReadImageData(progress, *decoder, in, created, width, height, (flags & 0x40) != 0)) return rc;
  if (entries > 0) TovSetPalette(created, 0, entries, palette);
  *image = owned.release();
  return TOV_OK;
}

}  // namespace

int GifLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  TovProgressEnd scope(progress);
  try {
    return LoadGif(progress, image, stream);
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
}
