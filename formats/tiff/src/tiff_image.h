// The TIFF module's functions behind the frame's slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "orv/module.h"
#include "tov/image.h"

// The program's compression bits under names of their own: libtiff's headers define macros with
// the same COMPRESSION_ names for the file's codes, so after tiffio.h the program's names are gone.
// Include this header before tiffio.h (tiff_stream.h does).
namespace tiffbit {
inline constexpr int32_t kNone = COMPRESSION_NONE;
inline constexpr int32_t kLzw = COMPRESSION_LZW;
inline constexpr int32_t kPackBits = COMPRESSION_PACKBITS;
inline constexpr int32_t kCcittRle = COMPRESSION_CCITTRLE;
inline constexpr int32_t kCcittG3 = COMPRESSION_CCITTG3;
inline constexpr int32_t kCcittG4 = COMPRESSION_CCITTG4;
}  // namespace tiffbit

int TiffLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int TiffSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int TiffProbe(const unsigned char* bytes, uint16_t count);
uint32_t TiffQueryCompression(TovImage* image, int selector);
