/*
 * Holds the image record and its basic operations: creation, copying, deletion, attributes,
 * palette, single pixels and whole rows. An image is one zeroed block with the record in front and
 * the pixel rows at a fixed offset, and it may own a second image as its mask. Row and pixel
 * access goes through one address function that clamps the row number. For palette images a grey
 * table is kept in step with the palette by the setter, so that grey rows need only a lookup.
 */
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "pixel_bits.h"
#include "vector_clones.h"
#include "tov/image.h"

namespace {

bool ValidDepth(int32_t bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24; }

// True colour is the only model of 24 bits and has no other depth: any other pairing would make
// the operations read pixels with the wrong stride or palettes past their 256 entries.
bool ModelFitsDepth(int32_t model, int32_t bitCount) {
  return (model == TOV_MODEL_TRUECOLOR) == (bitCount == 24);
}

// Gives 0 for 24 bits, so a palette range with a positive count fails there.
int PaletteEntries(const TovImage* image) { return image->bitCount <= 8 ? 1 << image->bitCount : 0; }

// The sum is taken in 64 bits so that a huge first plus count cannot wrap. On a 4-bit image, first
// 14 with count 2 passes and count 3 fails.
bool PaletteRangeOk(const TovImage* image, int first, int count) {
  return first >= 0 && count >= 0 && static_cast<int64_t>(first) + count <= PaletteEntries(image);
}

// The weights add up to 255 and the result is divided by 256, so white gives 254 and pure red 75,
// one below what the 24-bit row path gives.
uint8_t GrayOf(const TovColor& c) { return static_cast<uint8_t>((c.green * 150 + c.red * 76 + c.blue * 29) >> 8); }

// Large images are written whole by the operation that makes them: large pages take one fault
// where 4 KiB pages take 512. Only a hint; the kernel may refuse it.
void AskForLargePages(void* block, size_t size) {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  if (size < 4 * kLarge) return;
  // Rounds the start up and the end down to 2 MiB, so that only large pages lying wholly inside
  // the block are named. A 9 MiB block at address 3 MiB yields the range 4 to 12 MiB.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

// On failure the caller's pointer is null. On success the pixels are zero, the mask is null and
// the caller owns the image, to be released with TovDeleteImage.
int TovCreateImage(TovImage** image, int32_t width, int32_t height, int32_t bitCount, int32_t xResolution,
                   int32_t yResolution, int32_t model) {
  if (!image) return TOV_ERR_INVALID;
  *image = nullptr;
  if (width <= 0 || height <= 0 || !ValidDepth(bitCount) || model < TOV_MODEL_BW || model > TOV_MODEL_TRUECOLOR ||
      !ModelFitsDepth(model, bitCount))
    return TOV_ERR_INVALID;

  // The record, and the 8-bit mask it may carry, must keep their sizes in 32 bits.
  const int64_t rowBytes = TovRowBytes(width, bitCount);
  const int64_t pixelBytes = rowBytes * height;
  const int64_t maskBytes = TOV_HEADER_SIZE + TovRowBytes(width, 8) * height;
  if (TOV_HEADER_SIZE + pixelBytes + maskBytes > std::numeric_limits<int32_t>::max()) return TOV_ERR_INVALID;

  // calloc: large images stay untouched zero pages until written.
  const size_t totalBytes = TOV_PIXEL_OFFSET + static_cast<size_t>(pixelBytes);
  auto* img = static_cast<TovImage*>(std::calloc(1, totalBytes));
  if (!img) return TOV_ERR_NOMEMORY;
  // Must come before the pixels are first written, since the hint is meant for the page faults
  // those writes cause.
  AskForLargePages(img, totalBytes);
  img->bitCount = bitCount;
  img->width = width;
  img->height = height;
  img->rowBytes = static_cast<int32_t>(rowBytes);
  img->xResolution = xResolution;
  img->yResolution = yResolution;
  img->model = model;
  img->pixelBytes = static_cast<int32_t>(pixelBytes);
  img->totalSize = static_cast<int32_t>(TOV_HEADER_SIZE + pixelBytes);
  if (bitCount <= 8) {
    const int n = 1 << bitCount;
    for (int i = 0; i < n; ++i) {
      // Spreads the indices evenly over 0 to 255: 1 bit gives 0 and 255, 4 bits give steps of 17,
      // 8 bits give the index itself. For the other palette models only the grey table gets this
      // ramp and the palette stays black until it is set.
      const auto level = static_cast<uint8_t>(i * 255 / (n - 1));
      img->grayTable[i] = level;
      if (model == TOV_MODEL_BW || model == TOV_MODEL_GRAY) img->palette[i] = {level, level, level};
    }
  }
  *image = img;
  return TOV_OK;
}

int TovDeleteImage(TovImage* image) {
  if (!image) return TOV_OK;
  // The image owns its mask, so the mask goes first, while the record can still be read. The null
  // check above ends the recursion.
  TovDeleteImage(image->mask);
  _freemem(image);
  return TOV_OK;
}

// Copies size, resolution, model, pixels and palette. The mask and the format, compression and
// save option fields are not carried over.
int TovCopyImage(const TovImage* image, TovImage** copy) {
  if (!copy) return TOV_ERR_INVALID;
  *copy = nullptr;
  if (!image) return TOV_ERR_INVALID;
  TovImage* out = nullptr;
  const int rc = TovCreateImage(&out, image->width, image->height, image->bitCount, image->xResolution,
                                image->yResolution, image->model);
  if (rc != TOV_OK) return rc;
  // Equal width, height and depth give equal row lengths, so all rows can be moved as one block.
  std::memcpy(TovGetRowAddress(out, 0), TovGetRowAddress(image, 0), static_cast<size_t>(image->pixelBytes));
  // For the grey model this call is refused and changes nothing; the new image already has its
  // grey ramp from creation.
  if (image->model != TOV_MODEL_TRUECOLOR) TovSetPalette(out, 0, PaletteEntries(image), image->palette);
  *copy = out;
  return TOV_OK;
}

int TovGetPalette(const TovImage* image, int first, int count, TovColor* colors) {
  if (!image || image->model == TOV_MODEL_TRUECOLOR || !PaletteRangeOk(image, first, count)) return TOV_ERR_INVALID;
  std::copy_n(image->palette + first, count, colors);
  return TOV_OK;
}

// The grey model is refused because its rows are read as grey levels that rely on the fixed ramp.
// Each colour also updates its grey table entry, which must follow the palette for grey rows to be
// right.
int TovSetPalette(TovImage* image, int first, int count, const TovColor* colors) {
  if (!image || image->model == TOV_MODEL_GRAY || image->model == TOV_MODEL_TRUECOLOR ||
      !PaletteRangeOk(image, first, count))
    return TOV_ERR_INVALID;
  for (int i = 0; i < count; ++i) {
    image->palette[first + i] = colors[i];
    image->grayTable[first + i] = GrayOf(colors[i]);
  }
  return TOV_OK;
}

// The values are matched to the fields of TovImageInfo by position, so the order here must follow
// its declaration. Both pointers must be valid.
int TovQueryImageInfo(const TovImage* image, TovImageInfo* info) {
  *info = {image->bitCount,    image->rowBytes,    image->width,    image->height, image->xResolution,
           image->yResolution, image->compression, image->formatId, image->model,  image->pixelBytes};
  return TOV_OK;
}

int TovQueryAttr(const TovImage* image, int code, int32_t* value) {
  switch (code) {
    case TOV_ATTR_XRES: *value = image->xResolution; break;
    case TOV_ATTR_YRES: *value = image->yResolution; break;
    case TOV_ATTR_WIDTH: *value = image->width; break;
    case TOV_ATTR_HEIGHT: *value = image->height; break;
    case TOV_ATTR_BITCOUNT: *value = image->bitCount; break;
    case TOV_ATTR_ROWBYTES: *value = image->rowBytes; break;
    case TOV_ATTR_MODEL: *value = image->model; break;
    case TOV_ATTR_FORMAT: *value = image->formatId; break;
    case TOV_ATTR_COMPRESSION: *value = image->compression; break;
    case TOV_ATTR_SAVEOPTION: *value = image->saveOption; break;
    // The record's size plus that of its mask, if it has one; creation limits the total so that it
    // fits 32 bits.
    case TOV_ATTR_MEMSIZE: *value = image->totalSize + (image->mask ? image->mask->totalSize : 0); break;
    default: return TOV_ERR_INVALID;
  }
  return TOV_OK;
}

// Size, depth and row length cannot be set, since they describe the block as it was allocated.
int TovSetAttr(TovImage* image, int code, int32_t value) {
  switch (code) {
    case TOV_ATTR_XRES: image->xResolution = value; break;
    case TOV_ATTR_YRES: image->yResolution = value; break;
    case TOV_ATTR_MODEL:
      // A model the depth cannot hold would send later operations past the pixel rows.
      if (value < TOV_MODEL_BW || value > TOV_MODEL_TRUECOLOR || !ModelFitsDepth(value, image->bitCount))
        return TOV_ERR_INVALID;
      // Changes only the field; palette, grey table and pixels keep their contents.
      image->model = value;
      break;
    case TOV_ATTR_FORMAT: image->formatId = value; break;
    case TOV_ATTR_COMPRESSION: image->compression = value; break;
    case TOV_ATTR_SAVEOPTION: image->saveOption = value; break;
    default: return TOV_ERR_INVALID;
  }
  return TOV_OK;
}

// Rows outside the image give the nearest edge row: -3 gives row 0, and height gives the last row.
// Code that reads neighbouring rows thus sees the edge repeated, while code that must refuse such
// rows has to test them first. The result is writable even for a const image.
uint8_t* TovGetRowAddress(const TovImage* image, int32_t row) {
  row = std::clamp(row, 0, image->height - 1);
  auto* base = reinterpret_cast<uint8_t*>(const_cast<TovImage*>(image)) + TOV_PIXEL_OFFSET;
  return base + static_cast<size_t>(row) * static_cast<size_t>(image->rowBytes);
}

int TovSetPixel(TovImage* image, int32_t x, int32_t row, int32_t value, TovColor color) {
  // Tested here because the row address is clamped, and a pixel outside would otherwise land in an
  // edge row.
  if (x < 0 || x >= image->width || row < 0 || row >= image->height) return TOV_ERR_OUTSIDE;
  uint8_t* p = TovGetRowAddress(image, row);
  switch (image->bitCount) {
    case 1:
    case 4: TovPutPacked(p, x, image->bitCount, value); break;
    case 8: p[x] = static_cast<uint8_t>(value); break;
    // Only 24-bit images use the colour; the lower depths store value as an index. The three bytes
    // of TovColor have the same order as those of a pixel.
    default: std::memcpy(p + 3 * static_cast<size_t>(x), &color, 3); break;
  }
  return TOV_OK;
}

// The index is -1 both for a point outside and for a 24-bit pixel, so the return code tells the
// two apart. Outside the image the colour is left as it was.
int TovGetPixel(const TovImage* image, int32_t x, int32_t row, int32_t* index, TovColor* color) {
  *index = -1;
  if (x < 0 || x >= image->width || row < 0 || row >= image->height) return TOV_ERR_OUTSIDE;
  const uint8_t* p = TovGetRowAddress(image, row);
  int32_t v;
  switch (image->bitCount) {
    case 1:
    case 4: v = TovGetPacked(p, x, image->bitCount); break;
    case 8: v = p[x]; break;
    default: std::memcpy(color, p + 3 * static_cast<size_t>(x), 3); return TOV_OK;
  }
  *index = v;
  *color = image->palette[v];
  return TOV_OK;
}

namespace {

// The luminance table's value v * w * 256 / 255 without the lookup: v * w + v * w / 255, where
// y / 255 = (y + 1 + (y >> 8)) >> 8 for every y below 65535. Every value, and the sum of the three,
// fits 16-bit lanes, so the row loop vectorises.
constexpr uint16_t Lum(uint16_t v, uint16_t w) {
  const auto y = static_cast<uint16_t>(v * w);
  return static_cast<uint16_t>(y + ((y + 1 + (y >> 8)) >> 8));
}
// Runs at compile time over all 256 levels, so changing a weight or a luminance table on one side
// alone stops the build.
constexpr bool LumMatchesTables() {
  for (int v = 0; v < 256; ++v)
    if (Lum(v, 76) != TovLumRed[v] || Lum(v, 150) != TovLumGreen[v] || Lum(v, 29) != TovLumBlue[v]) return false;
  return true;
}
static_assert(LumMatchesTables());

// Pixels are blue, green, red. The largest sum is 255 * 256 = 65280, which still fits 16 bits and
// gives 255; pure red gives 19456 >> 8 = 76. The two rows must not overlap.
TOV_VECTOR_CLONES void RowToGray24(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t w) {
  for (int32_t x = 0; x < w; ++x)
    dst[x] = static_cast<uint8_t>((Lum(src[3 * x + 2], 76) + Lum(src[3 * x + 1], 150) + Lum(src[3 * x], 29)) >> 8);
}

// Writes one grey byte per pixel, image->width in all. Palette models go through the grey table,
// while the grey model takes its level from the ramp, where red, green and blue are equal.
void RowToGray(const TovImage* image, const uint8_t* src, uint8_t* dst) {
  const int32_t w = image->width;
  const bool gray = image->model == TOV_MODEL_GRAY;
  switch (image->bitCount) {
    case 1:
      for (int32_t x = 0; x < w; ++x) dst[x] = image->grayTable[TovGetPacked(src, x, 1)];
      break;
    case 4:
      for (int32_t x = 0; x < w; ++x) {
        const int i = TovGetPacked(src, x, 4);
        dst[x] = gray ? image->palette[i].red : image->grayTable[i];
      }
      break;
    case 8:
      // Index and grey level are the same number in an 8-bit grey image, so the row is copied
      // unchanged.
      if (gray) std::memcpy(dst, src, static_cast<size_t>(w));
      else
        for (int32_t x = 0; x < w; ++x) dst[x] = image->grayTable[src[x]];
      break;
    default: RowToGray24(src, dst, w); break;
  }
}

void RowToColor(const TovImage* image, const uint8_t* src, uint8_t* dst) {
  const int32_t w = image->width;
  // Three bytes per pixel go out in the palette entry's own order, which is also that of 24-bit
  // pixels.
  auto put = [&](int32_t x, int i) { std::memcpy(dst + 3 * static_cast<size_t>(x), &image->palette[i], 3); };
  switch (image->bitCount) {
    case 1:
      for (int32_t x = 0; x < w; ++x) put(x, TovGetPacked(src, x, 1));
      break;
    case 4:
      for (int32_t x = 0; x < w; ++x) put(x, TovGetPacked(src, x, 4));
      break;
    case 8:
      for (int32_t x = 0; x < w; ++x) put(x, src[x]);
      break;
    default: std::memcpy(dst, src, 3 * static_cast<size_t>(w)); break;
  }
}

}  // namespace

// The destination must have room for rowCount strides. Row numbers past the end repeat the last
// row, as the row address is clamped.
int TovGetRows(const TovImage* image, int32_t firstRow, int32_t rowCount, uint8_t* destination, int mode) {
  if (mode != TOV_ROWS_RAW && mode != TOV_ROWS_GRAY && mode != TOV_ROWS_COLOR) return TOV_ERR_INVALID;
  // Output rows lie rowBytes apart, or further where a grey or colour row is longer than that,
  // so that rows never overlap.
  const size_t outBytes = mode == TOV_ROWS_RAW    ? static_cast<size_t>(image->rowBytes)
                          : mode == TOV_ROWS_GRAY ? static_cast<size_t>(image->width)
                                                  : 3 * static_cast<size_t>(image->width);
  // A 24-bit image 100 pixels wide read as grey fills 100 bytes per row but steps by rowBytes, at
  // least 300; the bytes between are not written. A 1-bit image of that width read as colour steps
  // by 300.
  const size_t stride = std::max(static_cast<size_t>(image->rowBytes), outBytes);
  for (int32_t i = 0; i < rowCount; ++i, destination += stride) {
    const uint8_t* src = TovGetRowAddress(image, firstRow + i);
    if (mode == TOV_ROWS_RAW) std::memcpy(destination, src, outBytes);
    else if (mode == TOV_ROWS_GRAY) RowToGray(image, src, destination);
    else RowToColor(image, src, destination);
  }
  return TOV_OK;
}

// Takes rows as the raw mode of TovGetRows delivers them: packed in the image's own depth and
// rowBytes apart.
int TovPutRows(TovImage* image, int32_t firstRow, int32_t rowCount, const uint8_t* source) {
  const auto rb = static_cast<size_t>(image->rowBytes);
  for (int32_t i = 0; i < rowCount; ++i, source += rb) std::memcpy(TovGetRowAddress(image, firstRow + i), source, rb);
  return TOV_OK;
}

// Takes a printf format, whose arguments must match it, and adds the newline itself. The flush
// gets each message out before the program goes on.
int TovTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return 0;
}
