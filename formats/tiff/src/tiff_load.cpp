// TIFF reader (libtiff): the first image of the file, in strips, 1 to 8 bits of grey (either
// polarity) or palette, or 8-bit RGB with the samples interleaved, top-left or bottom-left
// orientation, with any compression libtiff decodes. Refused: deeper samples, other sample counts,
// planar RGB, tiles, masks and other photometric kinds, other orientations, and palettes missing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "tiff_image.h"
#include "fmt/format.h"
#include "tiff_stream.h"

namespace {

uint32_t CompressionBit(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW: return tiffbit::kCcittRle;
    case COMPRESSION_CCITTFAX3: return tiffbit::kCcittG3;
    case COMPRESSION_CCITTFAX4: return tiffbit::kCcittG4;
    case COMPRESSION_LZW: return tiffbit::kLzw;
    case COMPRESSION_PACKBITS: return tiffbit::kPackBits;
    default: return tiffbit::kNone;
  }
}

// Pixels per metre, truncated; rationals that are not a usable size (NaN, negative, huge) give 0
// or the largest value rather than an undefined conversion.
int32_t ResolutionPpm(TIFF* tif, uint32_t tag, uint16_t unit) {
  float value = 0;
  if (!TIFFGetField(tif, tag, &value)) return 0;
  const double ppm = unit == RESUNIT_NONE ? value : unit == RESUNIT_CENTIMETER ? value * 100.0 : value * 39.37;
  if (!(ppm > 0)) return 0;
  if (ppm >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ppm);
}

// How one scanline becomes one image row.
struct RowLayout {
  uint32_t width;
  int samplesBits;   // bits per sample in the file
  int imageBits;     // bits per pixel of the image
  bool rgb;          // 3 samples of 8 bits
  bool invert;       // white is zero
  bool scaleGray;    // widened grey samples are scaled to the image's range
};

uint32_t SampleAt(const uint8_t* row, uint32_t x, int bits) {
  const uint64_t bit = static_cast<uint64_t>(x) * bits;
  // A sample of at most 8 bits spans at most two bytes.
  const uint32_t pair = (static_cast<uint32_t>(row[bit / 8]) << 8) | (bit % 8 + bits > 8 ? row[bit / 8 + 1] : 0u);
  return (pair >> (16 - bit % 8 - bits)) & ((1u << bits) - 1);
}

void ConvertRow(const RowLayout& l, const uint8_t* src, uint8_t* dst) {
  if (l.rgb) {
    for (uint32_t x = 0; x < l.width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
    return;
  }
  if (l.samplesBits == l.imageBits) {
    const size_t n = (static_cast<size_t>(l.width) * l.imageBits + 7) / 8;
    if (l.invert) {
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
    } else {
      std::copy_n(src, n, dst);
    }
    // Keep the bits past the last pixel clear, as a created row has them.
    const unsigned used = static_cast<unsigned>((static_cast<uint64_t>(l.width) * l.imageBits) % 8);
    if (used != 0) dst[n - 1] &= static_cast<uint8_t>(0xFF00u >> used);
    return;
  }
  // Samples of 2, 3, 5, 6 or 7 bits widened to one 4- or 8-bit pixel each.
  const uint32_t fileMax = (1u << l.samplesBits) - 1;
  const uint32_t imageMax = (1u << l.imageBits) - 1;
  for (uint32_t x = 0; x < l.width; ++x) {
    uint32_t v = SampleAt(src, x, l.samplesBits);
    if (l.scaleGray) {
      v = (v * imageMax + fileMax / 2) / fileMax;
      if (l.invert) v = imageMax - v;
    }
    if (l.imageBits == 8) {
      dst[x] = static_cast<uint8_t>(v);
    } else if (x % 2 == 0) {
      dst[x / 2] = static_cast<uint8_t>(v << 4);
    } else {
      dst[x / 2] |= static_cast<uint8_t>(v);
    }
  }
}

int ReadPalette(TIFF* tif, TovImage* image, int samplesBits) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return FMT_ERR_STRUCTURE;
  const int n = 1 << samplesBits;
  TovColor colors[256];
  for (int j = 0; j < n; ++j)
    colors[j] = {static_cast<uint8_t>(blue[j] * 255 / 65535), static_cast<uint8_t>(green[j] * 255 / 65535),
                 static_cast<uint8_t>(red[j] * 255 / 65535)};
  // A widened palette image has more entries than the file; the rest stay black.
  return TovSetPalette(image, 0, std::min(n, 1 << image->bitCount), colors);
}

int LoadFirstImage(TovProgress* progress, TovImage** out, TIFF* tif) {
  uint16_t bitsPerSample = 1, samples = 1, orientation = ORIENTATION_TOPLEFT, photometric = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) {
    if (bitsPerSample != 1 || samples != 1) return FMT_ERR_STRUCTURE;
    photometric = PHOTOMETRIC_MINISWHITE;
  }
  if (orientation != ORIENTATION_TOPLEFT && orientation != ORIENTATION_BOTLEFT) return FMT_ERR_VARIANT;

  uint32_t width = 0, height = 0;
  uint16_t unit = RESUNIT_INCH, compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  const int32_t xRes = ResolutionPpm(tif, TIFFTAG_XRESOLUTION, unit);
  const int32_t yRes = ResolutionPpm(tif, TIFFTAG_YRESOLUTION, unit);

  if (bitsPerSample == 0 || bitsPerSample > 8) return FMT_ERR_DEPTH;
  if (samples > 1 && (samples != 3 || bitsPerSample != 8)) return FMT_ERR_DEPTH;
  const int bits = samples == 3 ? 24 : bitsPerSample == 1 ? 1 : bitsPerSample <= 4 ? 4 : 8;

  int32_t model;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: model = bitsPerSample == 1 ? TOV_MODEL_BW : TOV_MODEL_GRAY; break;
    case PHOTOMETRIC_RGB: model = TOV_MODEL_TRUECOLOR; break;
    case PHOTOMETRIC_PALETTE: model = TOV_MODEL_PALETTE; break;
    case PHOTOMETRIC_MASK: return FMT_ERR_VARIANT;
    default: return FMT_ERR_STRUCTURE;
  }
  // The row conversion reads as many samples as the model implies: the two must agree.
  if ((model == TOV_MODEL_TRUECOLOR) != (samples == 3)) return FMT_ERR_DEPTH;
  if (samples > 1 && planar != PLANARCONFIG_CONTIG) return FMT_ERR_VARIANT;
  // Tiles cannot be read as scanlines; libtiff would refuse the first one.
  if (TIFFIsTiled(tif)) return FMT_ERR_READ;
  if (width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return TOV_ERR_INVALID;

  // The image first: its size check bounds every buffer below.
  TovImage* created = nullptr;
  int rc = TovCreateImage(&created, static_cast<int32_t>(width), static_cast<int32_t>(height), bits, xRes, yRes, model);
  if (rc != TOV_OK) return rc;
  TovImagePtr owned(created);
  TovImage* image = owned.get();
  TovSetAttr(image, TOV_ATTR_FORMAT, FORMAT_TIF);
  if (model == TOV_MODEL_PALETTE && (rc = ReadPalette(tif, image, bitsPerSample)) != TOV_OK) return rc;

  const RowLayout layout{width, bitsPerSample, bits, samples == 3, photometric == PHOTOMETRIC_MINISWHITE,
                         model == TOV_MODEL_GRAY};
  const uint64_t needed = (static_cast<uint64_t>(width) * bitsPerSample * samples + 7) / 8;
  const tmsize_t scanline = TIFFScanlineSize(tif);
  if (scanline <= 0 || static_cast<uint64_t>(scanline) < needed) return FMT_ERR_STRUCTURE;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(scanline));
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }

  const bool bottomFirst = orientation == ORIENTATION_BOTLEFT;
  for (uint32_t i = 0; i < height; ++i) {
    if (TIFFReadScanline(tif, buffer.data(), i, 0) < 0) return FMT_ERR_READ;
    const int32_t row = bottomFirst ? static_cast<int32_t>(i) : static_cast<int32_t>(height - 1 - i);
    ConvertRow(layout, buffer.data(), TovGetRowAddress(image, row));
    if (FormatRowDone(progress, i + 1, height)) return TOV_ERR_CANCELLED;
  }
  TovSetAttr(image, TOV_ATTR_COMPRESSION, static_cast<int32_t>(CompressionBit(compression)));
  *out = owned.release();
  return TOV_OK;
}

}  // namespace

int TiffLoadImage(TovProgress* progress, TovImage** image, FILE* stream) {
  *image = nullptr;
  int rc;
  {
    TiffStream file(stream, TiffStream::Mode::Read);
    rc = file.tiff() ? LoadFirstImage(progress, image, file.tiff()) : FMT_ERR_STRUCTURE;
  }
  TovEndProgress(progress);
  return rc;
}
