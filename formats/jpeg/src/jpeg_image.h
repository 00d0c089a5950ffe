// The JPEG module's functions behind the frame's slots, and its one piece of module-wide state.
#pragma once

#include <cstdint>
#include <cstdio>

#include "orv/module.h"
#include "tov/image.h"

int JpegLoadImage(TovProgress* progress, TovImage** image, FILE* stream);
int JpegSaveImage(TovProgress* progress, TovImage* image, FILE* stream);
int JpegProbe(const unsigned char* bytes, uint16_t count);
uint32_t JpegQueryCompression(TovImage* image, int selector);

// The module's own handle, kept at binding: its options dialog is found among its resources.
void JpegKeepHandle(OrvModuleHandle module);
OrvModuleHandle JpegModuleHandle();
