// Rows of a source image as grey bytes or blue-green-red triples at an output size: read straight
// when the size is the source's, through the row resampler otherwise.
#pragma once

#include "tov/image.h"
#include "tov/resize.h"

class TovSourceRows {
 public:
  TovSourceRows() = default;
  TovSourceRows(const TovSourceRows&) = delete;
  TovSourceRows& operator=(const TovSourceRows&) = delete;
  ~TovSourceRows() {
    if (resampling_) TovFreeResampler(&resampler_);
  }

  // form is TOV_RESAMPLE_GRAY or TOV_RESAMPLE_COLOR; returns the resampler's status.
  int Init(const TovImage* image, int32_t width, int32_t height, int form) {
    image_ = image;
    form_ = form;
    resampling_ = width != image->width || height != image->height;
    if (!resampling_) return TOV_OK;
    const int rc = TovInitResampler(image->width, image->height, width, height, &resampler_);
    if (rc != TOV_OK) resampling_ = false;
    return rc;
  }

  // Output row y: width bytes (grey) or 3 x width bytes (colour).
  void Read(int32_t y, uint8_t* destination) {
    if (resampling_) TovResampleRow(image_, &resampler_, y, 1, destination, form_);
    else TovGetRows(image_, y, 1, destination, form_ == TOV_RESAMPLE_GRAY ? TOV_ROWS_GRAY : TOV_ROWS_COLOR);
  }

 private:
  const TovImage* image_ = nullptr;
  int form_ = TOV_RESAMPLE_GRAY;
  bool resampling_ = false;
  TovResampler resampler_{};
};
