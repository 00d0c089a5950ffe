// The GIF module's functions behind the descriptor's slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tov/image.h"

int GifLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int GifSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int GifProbe(const unsigned char* bytes, uint16_t count);
uint32_t GifQueryCompression(TovImage* image, int selector);
