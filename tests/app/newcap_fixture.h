// The program in-process with a display module of the test's own that keeps the images it is
// given, for the commands that make untitled images (new image, paste, capture).
#pragma once

#include <memory>
#include <vector>

#include "modal_script.h"
#include "orv/capture.h"

namespace progtest {

inline std::vector<TovImagePtr> g_kept;
inline int KeepDisplayedImage(TovImage* image, OrvWindow, OrvWindow, const char* text) {
  g_displayed.push_back(text ? text : "(untitled)");
  g_kept.emplace_back(image);
  return 0;
}

// While it lives the images handed to the display module are kept in g_kept.
struct KeepingDisplay {
  KeepingDisplay() {
    g_kept.clear();
    g_modules->modules[g_modules->count - 1].open = KeepDisplayedImage;
  }
  ~KeepingDisplay() { g_kept.clear(); }
  FakeDisplay display;
};

// Pixel (x, y) of a 24-bit image as 0x00RRGGBB (row 0 at the bottom).
inline uint32_t ImagePixel(const TovImage* image, int x, int y) {
  const uint8_t* p = TovGetRowAddress(image, y) + 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace progtest
