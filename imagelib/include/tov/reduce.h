// Colour reduction to 16 or 256 colours (ordered dither to a cube, Floyd-Steinberg to a fixed,
// computed or given palette), expansion to 8 bits, channel extraction and conversion to true colour.
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

enum : int32_t { TOV_REDUCE_BLANK = 1, TOV_REDUCE_ORDERED = 2, TOV_REDUCE_DIFFUSE = 3 };

// Palette specs of the diffusion method; any other value takes the request's colours and palette.
enum : int32_t {
  TOV_PALSPEC_CORNERS = 0x020202,
  TOV_PALSPEC_332 = 0x080804,
  TOV_PALSPEC_CUBE595 = 0x050905,
  TOV_PALSPEC_CUBE666 = 0x060606,
  TOV_PALSPEC_CUBE676 = 0x060706,
  TOV_PALSPEC_SOURCE = 0x2000000,
};

struct TovReduceParams {
  int32_t width;        // 0: the source's
  int32_t height;       // 0: the source's
  int32_t method;       // TOV_REDUCE_*
  int32_t reserved;     // not read
  int32_t paletteSpec;  // TOV_PALSPEC_*; for the ordered method the level counts 0xRRGGBB
  int32_t colors;       // 1..256: up to 16 gives a 4-bit result, more an 8-bit one
  const TovColor* palette;  // colors entries, used when the palette spec names no palette
};

int TovReduceColors(TovProgress* progress, const TovImage* image, TovImage** result, const TovReduceParams* params);

// These fill an already created palette result of any size (the source is resampled to it).
int TovOrderedDitherToCube(TovProgress* progress, const TovImage* source, TovImage* result, int redLevels,
                           int greenLevels, int blueLevels);
int TovDiffuseToPalette8(TovProgress* progress, const TovImage* source, TovImage* result, int colors,
                         const TovColor* palette);
int TovDiffuseToPalette4(TovProgress* progress, const TovImage* source, TovImage* result, int colors,
                         const TovColor* palette);
int TovDiffuseTo332(TovProgress* progress, const TovImage* source, TovImage* result);
int TovDiffuseToCorners(TovProgress* progress, const TovImage* source, TovImage* result);

// The R x G x B cube into a palette of 256 entries; a channel of one level is 0.
int TovMakeCubePalette(TovColor* palette, int redLevels, int greenLevels, int blueLevels);

int TovExpandTo8Bit(TovProgress* progress, TovImage** result, const TovImage* image);
// Channel 0 red, 1 green, 2 blue as an 8-bit grey image; another number gives black.
int TovExtractChannel(TovProgress* progress, const TovImage* image, TovImage** result, int channel);
int TovConvertToTrueColor(TovProgress* progress, const TovImage* image, TovImage** result, int32_t width,
                          int32_t height);

}  // extern "C"
