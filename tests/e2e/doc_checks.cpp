/*
 * Sets up and judges the document checks, keeping no state between calls. The parsers turn
 * argument words into a ViewCheck and an Expect, and Judge measures a ViewFound against both. The
 * ViewCheck must be the one the view was searched with, as its zoom gives the expected size.
 */
#include "doc_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orv/module.h"

namespace doc_e2e {

bool WriteFixtures(const std::string& dir) {
  return SavePicture(PatternPicture(), 24, FORMAT_BMP, COMPRESSION_NONE, dir + "/pattern.bmp") &&
         SavePicture(Palette200Picture(), 8, FORMAT_GIF, COMPRESSION_LZW, dir + "/colors200.gif") &&
         SavePicture(Palette256Picture(), 8, FORMAT_GIF, COMPRESSION_LZW, dir + "/colors256.gif");
}

bool ParseZoom(const char* text, ViewCheck* check) {
  int n = 0;
  // Tried first because atoi would read "1/4" as 1. Plain "4" fails the match and falls through to
  // become 4/1.
  if (std::sscanf(text, "1/%d", &n) == 1 && n >= 1) {
    check->zoomNum = 1, check->zoomDen = n;
    return true;
  }
  n = std::atoi(text);
  if (n < 1) return false;
  check->zoomNum = n, check->zoomDen = 1;
  return true;
}

// Takes one condition per call and adds it to those already in expect. For "min" followed by
// "40x30" it also advances *i, so the caller's loop skips the value.
bool ParseExpect(const char* word, const char* next, Expect* expect, int* i) {
  if (!std::strcmp(word, "full")) expect->full = true;
  else if (!std::strcmp(word, "top-left")) expect->topLeft = true;
  else if (!std::strcmp(word, "bottom-right")) expect->bottomRight = true;
  else if (!std::strcmp(word, "min") && next && std::sscanf(next, "%dx%d", &expect->minWidth, &expect->minHeight) == 2) ++*i;
  else {
    std::fprintf(stderr, "unknown condition %s\n", word);
    return false;
  }
  return true;
}

std::string Judge(const ViewFound& found, const Picture& image, const ViewCheck& check, const Expect& expect) {
  if (!found.ok()) return found.problem;
  // The view's extent on the screen: left, top inclusive, right, bottom exclusive.
  const int w = check.zoomDen > 1 ? image.width / check.zoomDen : image.width * check.zoomNum;
  const int h = check.zoomDen > 1 ? image.height / check.zoomDen : image.height * check.zoomNum;
  // originY is the view's lowest row itself, hence the + 1 for an exclusive edge. A 97 x 61 image
  // at 1/4 is 24 x 15, so originY 99 gives bottom 100 and top 85.
  const int left = found.originX, right = left + w, bottom = found.originY + 1, top = bottom - h;
  const bool hasTopLeft = found.left == left && found.top == top;
  const bool hasBottomRight = found.right == right && found.bottom == bottom;
  char size[64];
  std::snprintf(size, sizeof size, "%dx%d of %dx%d visible", found.right - found.left, found.bottom - found.top, w, h);
  if (expect.full && !(hasTopLeft && hasBottomRight)) return std::string("not the whole view: ") + size;
  if (expect.topLeft && !hasTopLeft) return std::string("the view's top-left corner is not visible: ") + size;
  if (expect.bottomRight && !hasBottomRight) return std::string("the view's bottom-right corner is not visible: ") + size;
  if (found.right - found.left < expect.minWidth || found.bottom - found.top < expect.minHeight)
    return std::string("too little of the view: ") + size;
  return "";
}

}  // namespace doc_e2e
