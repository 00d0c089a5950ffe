// The Targa module's functions behind the descriptor's slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tov/image.h"

int TgaLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int TgaSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int TgaProbe(const unsigned char* bytes, uint16_t count);
uint32_t TgaQueryCompression(TovImage* image, int selector);
