// Scope guards of the operations that make images or report progress.
#pragma once

#include <memory>

#include "tov/image.h"

// Owns an image being built; release() hands it to the caller, any other exit deletes it.
struct TovImageDeleter {
  void operator()(TovImage* image) const { TovDeleteImage(image); }
};
using TovImagePtr = std::unique_ptr<TovImage, TovImageDeleter>;

// Makes the closing progress call (0 and 0) when the operation leaves its scope, whatever the path.
class TovProgressEnd {
 public:
  explicit TovProgressEnd(TovProgress* progress) : progress_(progress) {}
  TovProgressEnd(const TovProgressEnd&) = delete;
  TovProgressEnd& operator=(const TovProgressEnd&) = delete;
  ~TovProgressEnd() {
    if (progress_) TovEndProgress(progress_);
  }
  // For a path that hands the closing call to an operation it ends with.
  void dismiss() { progress_ = nullptr; }

 private:
  TovProgress* progress_;
};
