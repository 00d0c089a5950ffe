// Bitmap files (.bmp: core, info and extended headers; 1, 4, 8, 16, 24 and 32 bits; no RLE) as
// bitmap and pointer resources. A pointer's hot spot comes from the two header words that a
// pointer file of the platform uses for it; its mask from a 32-bit file's alpha channel, where a
// clear pixel that is white inverts the screen.
#include "images.h"

#include <cstring>
#include <stdexcept>

#include "files.h"
#include "output.h"
#include "res/resformat.h"

namespace orvrc {
namespace {

namespace fmt = pm::res::fmt;

// Rows are stored bottom-up whatever the file's order, so the two resource writers need no case
// for it.
struct Decoded {
  uint32_t cx = 0, cy = 0;
  uint16_t bitCount = 0;  // of the file
  int16_t xHot = 0, yHot = 0;
  std::vector<uint8_t> palette;  // B, G, R, 0 per colour (indexed files)
  std::vector<uint8_t> indices;  // one per pixel, bottom-up (indexed files)
  std::vector<uint8_t> bgra;     // four per pixel, bottom-up
  bool hasAlpha = false;
};

// Reads n little-endian bytes, so 34 12 gives 0x1234. The bounds check here covers the header and
// palette reads; the pixel loop has its own check.
uint32_t Le(const std::vector<uint8_t>& d, size_t at, int n) {
  if (at + static_cast<size_t>(n) > d.size()) throw std::runtime_error("truncated bitmap file");
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | d[at + static_cast<size_t>(i)];
  return v;
}

int Shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// Moves the masked bits down and stretches them to 0..255. With mask 0x7C00 and pixel 0x4000 the
// value is 16 out of 31, and 16 * 255 / 31 gives 131. A zero mask returns early, which also avoids
// dividing by zero.
uint8_t Channel(uint32_t px, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t v = (px & mask) >> Shift(mask);
  const uint32_t max = mask >> Shift(mask);
  return static_cast<uint8_t>(v * 255 / max);
}

Decoded Decode(const std::string& path) {
  std::string s, error;
  if (ReadRegularFile(path, 0xFFFFFFF0u, s, error) != ReadStatus::Ok) throw std::runtime_error(error);
  const std::vector<uint8_t> d(s.begin(), s.end());
  // 26 bytes are the 14-byte file header plus the 12-byte core header, the smallest valid
  // combination.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') throw std::runtime_error(path + ": not a bitmap file");
  Decoded img;
  img.xHot = static_cast<int16_t>(Le(d, 6, 2));
  img.yHot = static_cast<int16_t>(Le(d, 8, 2));
  const uint32_t offBits = Le(d, 10, 4);
  const uint32_t cbFix = Le(d, 14, 4);
  int64_t width, height;
  uint32_t compression = 0, clrUsed = 0;
  size_t palAt, palEntry;
  if (cbFix == 12) {
    width = Le(d, 18, 2);
    // A core header stores the size in 16 bits, and the height is read as signed so that a
    // negative one means top-down here too.
    height = static_cast<int16_t>(Le(d, 20, 2));
    img.bitCount = static_cast<uint16_t>(Le(d, 24, 2));
    palEntry = 3;
  } else if (cbFix >= 40 && cbFix <= 124) {
    width = static_cast<int32_t>(Le(d, 18, 4));
    height = static_cast<int32_t>(Le(d, 22, 4));
    img.bitCount = static_cast<uint16_t>(Le(d, 28, 2));
    compression = Le(d, 30, 4);
    clrUsed = Le(d, 46, 4);
    palEntry = 4;
    // A 64-byte header has to be uncompressed. Without this test a compression value of 3 would be
    // taken for colour masks below.
    if (cbFix == 64 && compression != 0) throw std::runtime_error(path + ": compressed bitmaps are not supported");
  } else {
    throw std::runtime_error(path + ": unknown bitmap header");
  }
  palAt = 14 + cbFix;
  const bool topDown = height < 0;
  // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > fmt::kMaxImageSide || height > fmt::kMaxImageSide)
    throw std::runtime_error(path + ": bad bitmap size");
  img.cx = static_cast<uint32_t>(width);
  img.cy = static_cast<uint32_t>(height);
  // The order is red, green, blue, alpha, while pixels are stored blue first; that is why the
  // indices run backwards where px is filled.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (img.bitCount == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (compression == 3 && (img.bitCount == 16 || img.bitCount == 32)) {
    // Both places coincide for a 40-byte header, 14 + 40 = 54. The alpha mask follows the three
    // colour masks, at 66, in headers of 56 bytes or more.
    const size_t at = cbFix >= 52 ? 54 : palAt;  // masks in the header, or right after it
    for (int i = 0; i < 3; ++i) masks[i] = Le(d, at + static_cast<size_t>(i) * 4, 4);
    masks[3] = cbFix >= 56 ? Le(d, 54 + 12, 4) : 0;
    if (cbFix < 52) palAt += 12;
  } else if (compression != 0) {
    throw std::runtime_error(path + ": compressed bitmaps are not supported");
  } else if (img.bitCount == 32) {
    // The top byte is taken as alpha on trial. If it turns out to be zero in the whole image, the
    // code after the pixel loop makes the image opaque.
    masks[3] = 0xFF000000;
  }
  const bool indexed = img.bitCount == 1 || img.bitCount == 4 || img.bitCount == 8;
  if (!indexed && img.bitCount != 16 && img.bitCount != 24 && img.bitCount != 32)
    throw std::runtime_error(path + ": unsupported bit count " + std::to_string(img.bitCount));
  if (indexed) {
    const uint32_t max = 1u << img.bitCount;
    // A count of 0 stands for the full palette, such as 16 colours for 4 bits.
    const uint32_t count = clrUsed ? clrUsed : max;
    if (count > max) throw std::runtime_error(path + ": bad colour count");
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = palAt + i * palEntry;
      img.palette.push_back(static_cast<uint8_t>(Le(d, at, 1)));
      img.palette.push_back(static_cast<uint8_t>(Le(d, at + 1, 1)));
      img.palette.push_back(static_cast<uint8_t>(Le(d, at + 2, 1)));
      img.palette.push_back(0);
    }
  }
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
  const size_t stride = (static_cast<size_t>(img.cx) * img.bitCount + 31) / 32 * 4;
  // The offset is compared first so that the subtraction cannot wrap. The pixel loop reads through
  // raw pointers and depends on this check.
  if (offBits > d.size() || stride * img.cy > d.size() - offBits) throw std::runtime_error(path + ": truncated pixels");
  img.bgra.resize(size_t{img.cx} * img.cy * 4);
  if (indexed) img.indices.resize(size_t{img.cx} * img.cy);
  bool anyAlpha = false;
  for (uint32_t y = 0; y < img.cy; ++y) {
    const uint8_t* row = d.data() + offBits + stride * (topDown ? img.cy - 1 - y : y);
    for (uint32_t x = 0; x < img.cx; ++x) {
      uint8_t* px = &img.bgra[(size_t{y} * img.cx + x) * 4];
      if (indexed) {
        const uint32_t bit = x * img.bitCount;
        // The leftmost pixel sits in the high bits. With 4 bits per pixel, x = 2 starts at bit 8
        // and takes the upper half of byte 1, and x = 3 takes the lower half.
        const uint32_t idx = (row[bit / 8] >> (8 - img.bitCount - bit % 8)) & ((1u << img.bitCount) - 1);
        // A palette may be shorter than the bit count allows, so each index is checked before its
        // colour is copied.
        if (idx * 4 >= img.palette.size()) throw std::runtime_error(path + ": colour index outside the palette");
        img.indices[size_t{y} * img.cx + x] = static_cast<uint8_t>(idx);
        std::memcpy(px, &img.palette[idx * 4], 3);
        px[3] = 255;
      } else if (img.bitCount == 24) {
        std::memcpy(px, row + x * 3, 3);
        px[3] = 255;
      } else {
        const uint32_t v = img.bitCount == 16 ? uint32_t{row[x * 2]} | uint32_t{row[x * 2 + 1]} << 8
                                              : uint32_t{row[x * 4]} | uint32_t{row[x * 4 + 1]} << 8 |
                                                    uint32_t{row[x * 4 + 2]} << 16 | uint32_t{row[x * 4 + 3]} << 24;
        px[0] = Channel(v, masks[2]);
        px[1] = Channel(v, masks[1]);
        px[2] = Channel(v, masks[0]);
        px[3] = masks[3] ? Channel(v, masks[3]) : 255;
        // A single pixel with some alpha is enough to trust the channel for the whole image.
        if (masks[3] && px[3] != 0) anyAlpha = true;
      }
    }
  }
  // A 32-bit file whose alpha bytes are all zero has no alpha channel: it is opaque.
  img.hasAlpha = anyAlpha;
  if (masks[3] && !anyAlpha)
    for (size_t i = 3; i < img.bgra.size(); i += 4) img.bgra[i] = 255;
  return img;
}

}  // namespace

// Indexed files keep their bit count and palette; the others are written as 24 bits, which drops
// their alpha.
std::vector<uint8_t> BitmapResource(const std::string& path) {
  const Decoded img = Decode(path);
  const bool indexed = !img.indices.empty();
  const uint16_t bits = indexed ? img.bitCount : 24;
  Bytes out;
  out.U16(img.cx);
  out.U16(img.cy);
  out.U16(bits);
  out.U16(indexed ? static_cast<uint32_t>(img.palette.size() / 4) : 0);
  out.U32(0);
  out.Append(img.palette);
  const size_t stride = (static_cast<size_t>(img.cx) * bits + 31) / 32 * 4;
  for (uint32_t y = 0; y < img.cy; ++y) {
    // The row starts as zeros because indices are merged in with OR and the padding at its end is
    // written too.
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t x = 0; x < img.cx; ++x) {
      const size_t i = size_t{y} * img.cx + x;
      if (indexed) {
        const uint32_t bit = x * bits;
        // The reverse of the extraction in Decode: with 1 bit per pixel, index 1 at x = 10 sets
        // 0x20 in byte 1.
        row[bit / 8] |= static_cast<uint8_t>(img.indices[i] << (8 - bits - bit % 8));
      } else {
        std::memcpy(&row[x * 3], &img.bgra[i * 4], 3);
      }
    }
    out.Append(row);
  }
  return std::move(out.Data());
}

// Writes the hot spot, then a mask of double height, then the colours. Files without usable alpha
// decode as opaque, so their mask stays zero and the pointer is a full rectangle.
std::vector<uint8_t> PointerResource(const std::string& path) {
  Decoded img = Decode(path);
  Bytes out;
  out.U16(img.cx);
  out.U16(img.cy);
  out.U16(static_cast<uint16_t>(img.xHot));
  out.U16(static_cast<uint16_t>(img.yHot));
  out.U32(0);
  const size_t maskStride = fmt::PointerMaskStride(img.cx), colorStride = fmt::PointerColorStride(img.cx);
  // The upper cy rows of the mask buffer are for XOR and the next cy rows for AND. Zeros in both
  // mean an opaque pixel, and colours under clear pixels stay black.
  std::vector<uint8_t> mask(maskStride * img.cy * 2, 0), color(colorStride * img.cy, 0);
  for (uint32_t y = 0; y < img.cy; ++y)
    for (uint32_t x = 0; x < img.cx; ++x) {
      const uint8_t* px = &img.bgra[(size_t{y} * img.cx + x) * 4];
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      // The mask has one bit per pixel, so partial alpha is rounded: 128 and up is opaque, 127 and
      // down is clear.
      if (px[3] >= 128) {
        std::memcpy(&color[y * colorStride + x * 3], px, 3);
        continue;
      }
      mask[(img.cy + y) * maskStride + x / 8] |= bit;                                  // AND
      // With the AND bit set, an XOR bit of 0 leaves the screen as it is and 1 inverts it. For an
      // image 32 high, row 0 has its XOR bits in mask row 0 and its AND bits in row 32.
      if (px[0] == 255 && px[1] == 255 && px[2] == 255) mask[y * maskStride + x / 8] |= bit;  // XOR
    }
  out.Append(mask);
  out.Append(color);
  return std::move(out.Data());
}

}  // namespace orvrc
