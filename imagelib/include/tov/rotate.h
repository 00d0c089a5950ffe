// Turning an image by any angle in tenths of a degree (positive: counter-clockwise as seen).
#pragma once

#include <cstdint>

#include "tov/image.h"

extern "C" {

// A new image of the source turned; quarter and half turns move pixels exactly, other angles
// take the nearest source pixel and show the background where none falls.
int TovRotateImage(TovProgress* progress, const TovImage* image, TovImage** result, int32_t angle,
                   TovColor background);

}  // extern "C"
