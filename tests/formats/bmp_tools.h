// The independent decoders the bitmap tests compare the module with: netpbm and ImageMagick.
#pragma once

#include <string>

#include "harness.h"

namespace fmt_test {

// What each tool decodes the file to; a tool that fails fails the test.
inline Rgb Netpbm(const fs::path& file) {
  Rgb out;
  EXPECT_TRUE(ToolToRgb("bmptopnm " + Quote(file) + " 2>/dev/null", out)) << file;
  return out;
}
inline Rgb Magick(const fs::path& file) {
  Rgb out;
  EXPECT_TRUE(ToolToRgb(std::string(kMagick) + " " + Quote(file) + " -depth 8 ppm:- 2>/dev/null", out)) << file;
  return out;
}

}  // namespace fmt_test
