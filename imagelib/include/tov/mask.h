// The attached mask of an image, and the flat form in which an image with its mask travels as one
// block of bytes (the clipboard's payload, possibly from another process).
#pragma once

#include "tov/image.h"

extern "C" {

uint8_t* TovGetMaskRow(const TovImage* image, int32_t row);
int TovGetMask(const TovImage* image, TovImage** mask);
int TovDeleteMask(TovImage* image);
int TovSetMask(TovImage* image, const TovImage* mask);

// destination holds TOV_ATTR_MEMSIZE bytes.
int TovFlattenImage(const TovImage* image, void* destination);
// A block is checked against its length before anything is read from it: TOV_ERR_INVALID when
// its header, sizes or mask part do not hold together.
int TovUnflattenImage(TovImage** image, const void* block, size_t length);
int TovQueryFlatImageInfo(const void* block, size_t length, TovImageInfo* info);

}  // extern "C"
