// Picture sizes the fuzz targets work with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Largest picture a reader may create in a fuzz run (see image_cap.cpp)...
inline constexpr int64_t kMaxPixels = int64_t{1} << 22;
// ...and, below that, pixels an input may declare for each of its bytes (beyond a small base):
// with more, nearly all of the picture is made up, and the time goes into rows no data reaches.
inline constexpr int64_t kPixelsPerByte = 256;
inline constexpr int64_t kBasePixels = int64_t{1} << 12;
// Largest picture handed on to the writer: saving is the same for every size above a few rows.
inline constexpr int64_t kMaxSavedPixels = int64_t{1} << 14;

// Tells the cap the size of the input being read.
void SetInputSize(size_t size);

}  // namespace fuzz
