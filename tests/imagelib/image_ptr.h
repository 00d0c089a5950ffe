// Image creation for the image-library tests that fails the test when the library refuses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tov/image.h"

// Makes images of one resolution: Make(width, height, bits, model).
struct ImageMaker {
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  TovImagePtr operator()(int w, int h, int bits, int model) const {
    TovImage* image = nullptr;
    EXPECT_EQ(TovCreateImage(&image, w, h, bits, xResolution, yResolution, model), TOV_OK);
    return TovImagePtr(image);
  }
};
