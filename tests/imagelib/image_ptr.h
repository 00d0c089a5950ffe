// The owning image pointer of the image-library tests, and image creation that fails the test
// when the library refuses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tov/image.h"

struct ImageDeleter {
  void operator()(TovImage* image) const { TovDeleteImage(image); }
};
using ImagePtr = std::unique_ptr<TovImage, ImageDeleter>;

// Makes images of one resolution: Make(width, height, bits, model).
struct ImageMaker {
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  ImagePtr operator()(int w, int h, int bits, int model) const {
    TovImage* image = nullptr;
    EXPECT_EQ(TovCreateImage(&image, w, h, bits, xResolution, yResolution, model), TOV_OK);
    return ImagePtr(image);
  }
};
