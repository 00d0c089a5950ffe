// The bitmap module's functions behind the load, save, probe and compression-query slots.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tov/image.h"

int BmpLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int BmpSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int BmpProbe(const unsigned char* bytes, uint16_t count);
uint32_t BmpQueryCompression(TovImage* image, int selector);
