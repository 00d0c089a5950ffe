// The PBM/PGM/PPM module's functions behind the descriptor's slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tov/image.h"

int PnmLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int PnmSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int PnmProbe(const unsigned char* bytes, uint16_t count);
uint32_t PnmQueryCompression(TovImage* image, int selector);
