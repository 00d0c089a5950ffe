// The PCX module's functions behind the descriptor's slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tov/image.h"

int PcxLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int PcxSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int PcxProbe(const unsigned char* bytes, uint16_t count);
uint32_t PcxQueryCompression(TovImage* image, int selector);
