/*
 * Writes one image as a striped TIFF through libtiff. WriteImage checks that colour model and
 * depth agree, picks a file compression the image can take, sets the tags, then converts and
 * writes the rows from the top down. The tags must be set before the first scanline, since libtiff
 * lays out and encodes the strips by them. TiffSaveImage wraps this and ends the progress
 * whichever code comes back.
 */
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "tiff_image.h"
#include "fmt/format.h"
#include "tiff_stream.h"

namespace {

void Say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// Whole dots per inch of a resolution in pixels per metre.
float Dpi(int32_t ppm) { return static_cast<float>((static_cast<int64_t>(std::max(ppm, 0)) * 254 + 5000) / 10000); }

// The file's compression for the image's compression bit: PackBits and the CCITT codings only for
// black-and-white images, and anything unknown or combined writes uncompressed.
uint16_t FileCompression(int32_t bit, bool blackAndWhite) {
  switch (bit) {
    case tiffbit::kLzw: return COMPRESSION_LZW;
    case tiffbit::kPackBits: return blackAndWhite ? COMPRESSION_PACKBITS : COMPRESSION_NONE;
    case tiffbit::kCcittRle: return blackAndWhite ? COMPRESSION_CCITTRLE : COMPRESSION_NONE;
    case tiffbit::kCcittG3: return blackAndWhite ? COMPRESSION_CCITTFAX3 : COMPRESSION_NONE;
    case tiffbit::kCcittG4: return blackAndWhite ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE;
    default: return COMPRESSION_NONE;
  }
}

int WriteImage(TovProgress* progress, TovImage* image, FILE* stream) {
  TovImageInfo info;
  TovQueryImageInfo(image, &info);

  TiffStream file(stream, TiffStream::Mode::Write);
  TIFF* tif = file.tiff();
  if (!tif) {
    Say("error in TIFFOpen()\n");
    return FMT_ERR_CREATE;
  }

  // The row code below reads as many bytes as the depth implies, so model and depth must agree.
  const bool palettedDepth = info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8;
  uint16_t samples = 1, photometric;
  switch (info.model) {
    case TOV_MODEL_BW:
    case TOV_MODEL_GRAY: photometric = PHOTOMETRIC_MINISBLACK; break;
    case TOV_MODEL_PALETTE: photometric = PHOTOMETRIC_PALETTE; break;
    case TOV_MODEL_TRUECOLOR:
      photometric = PHOTOMETRIC_RGB;
      samples = 3;
      break;
    // None of the cases above yields 0xFFFF, so it marks an unknown model for the check below.
    default: photometric = 0xFFFF; break;
  }
  if (photometric == 0xFFFF || (samples == 3 ? info.bitCount != 24 : !palettedDepth)) {
    Say("invalid image-type\n");
    return FMT_ERR_IMAGETYPE;
  }

  const bool blackAndWhite = info.model == TOV_MODEL_BW && info.bitCount == 1;
  const uint16_t compression = FileCompression(info.compression, blackAndWhite);
  const bool ccitt = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                     compression == COMPRESSION_CCITTFAX4;
  // Changing the tag alone would turn the picture into its negative, so the row loop flips the
  // bits to match. Only one-bit images get here, because FileCompression grants these codings to
  // no others.
  if (ccitt) photometric = PHOTOMETRIC_MINISWHITE;

  const int64_t width = info.width;
  // Rounds up to whole bytes by pixels per byte: ten 4-bit pixels take (10 + 2 - 1) / 2 = 5 bytes,
  // ten 1-bit pixels (10 + 8 - 1) / 8 = 2.
  const int64_t bytesPerLine = samples == 3 ? 3 * width : (width + 8 / info.bitCount - 1) / (8 / info.bitCount);
  std::vector<uint8_t> line;
  try {
    line.resize(static_cast<size_t>(bytesPerLine));
  } catch (const std::bad_alloc&) {
    return FMT_ERR_NOMEMORY;
  }
  const uint32_t height = static_cast<uint32_t>(info.height);
  // Strips hold as many whole rows as fit in 8192 bytes: 300 true-colour pixels are 900 bytes a
  // row, so 9 rows. A row longer than that would give 0, hence the lower bound of 1. CCITT
  // pictures go into a single strip.
  const uint32_t rowsPerStrip = ccitt ? height : static_cast<uint32_t>(std::max<int64_t>(1, 8192 / bytesPerLine));

  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(info.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, samples == 3 ? 8 : info.bitCount);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // 2835 pixels per metre become (2835 * 254 + 5000) / 10000 = 72 dots per inch; a negative
  // resolution is written as 0.
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, Dpi(info.xResolution));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, Dpi(info.yResolution));
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "Kestrom Orvane/2  V 1.2");
  if (photometric == PHOTOMETRIC_PALETTE) {
    const int n = 1 << info.bitCount;
    TovColor colors[256];
    TovGetPalette(image, 0, n, colors);
    std::array<uint16_t, 256> red{}, green{}, blue{};
    for (int j = 0; j < n; ++j) {
      // Multiplying before dividing keeps the precision: 128 becomes 128 * 65535 / 255 = 32896,
      // which the loader's reverse scaling turns back into 128.
      red[j] = static_cast<uint16_t>(colors[j].red * 65535 / 255);
      green[j] = static_cast<uint16_t>(colors[j].green * 65535 / 255);
      blue[j] = static_cast<uint16_t>(colors[j].blue * 65535 / 255);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }

  const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
  for (uint32_t r = 0; r < height; ++r) {
    // Image row 0 is the bottom one, while the file is declared top-left, so the rows are taken in
    // reverse.
    const uint8_t* src = TovGetRowAddress(image, static_cast<int32_t>(height - 1 - r));
    uint8_t* dst = line.data();
    if (samples == 3) {
      for (int64_t x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    } else if (invert) {
      for (int64_t i = 0; i < bytesPerLine; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
    } else {
      std::copy_n(src, bytesPerLine, dst);
    }
    if (TIFFWriteScanline(tif, line.data(), r, 0) < 0) {
      Say("error in TIFFWriteScanline()\n");
      return FMT_ERR_WRITE;
    }
    if (FormatRowDone(progress, r + 1, height)) return TOV_ERR_CANCELLED;
  }
  // TIFFClose would write the directory too, but could not say that the output failed.
  const bool written = TIFFFlushData(tif) && TIFFWriteDirectory(tif);
  // Close stands first in the condition so that it is called even when writing has already failed.
  if (!file.Close() || !written) return FMT_ERR_WRITE;
  return TOV_OK;
}

}  // namespace

int TiffSaveImage(TovProgress* progress, TovImage* image, FILE* stream) {
  const int rc = WriteImage(progress, image, stream);
  TovEndProgress(progress);
  return rc;
}
