// Finds a document's view on a screenshot by the image's own pixels and checks what it shows:
// at a zoom of n (each image pixel an n x n block) or 1/n (screen pixel i of the view shows image
// pixel n * i, counted from the view's bottom left as the view maps them), with every colour
// exact, or with only the most used colours exact and the rest the nearest the screen has.
#pragma once

#include <string>

#include "doc_images.h"

namespace doc_e2e {

struct ViewCheck {
  int zoomNum = 1;  // screen pixels per image pixel
  int zoomDen = 1;  // image pixels per screen pixel (one of the two is 1)
  // Colours used by more pixels than the exactRank-th most used one may show as the nearest
  // colour on the screen (a palette screen with fewer free slots than the image has colours).
  // 0: every colour exact.
  int exactRank = 0;
};

struct ViewFound {
  bool found = false;
  // The view's bottom-left corner (where image pixel 0, 0 of the bottom row lands) in screen
  // pixels from the top left, and the visible part: screen rectangle [left, right) x [top, bottom).
  int originX = 0, originY = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  // The visible part in image pixels, from the top left, inclusive.
  int imageLeft = 0, imageTop = 0, imageRight = -1, imageBottom = -1;
  std::string problem;  // empty when every visible pixel is as expected
  bool ok() const { return found && problem.empty(); }
  std::string Describe() const;
};

ViewFound FindView(const Picture& shot, const Picture& image, const ViewCheck& check);

// The system-menu icon of the frame round a found view, as a person finds it on the screenshot
// wherever zoom and scrolling left the view: the first bar of the active title colour above the
// view's visible part, and at the bar's left end the icon, a square of the bar's height. Its
// centre in *x, *y (from the top left); false when no such bar is there.
bool FindSystemMenuIcon(const Picture& shot, const ViewFound& view, uint32_t titleColour, uint32_t textColour, int* x,
                        int* y);

Picture ReadPpm(const std::string& path);  // empty on failure
bool WritePpm(const Picture& picture, const std::string& path);

}  // namespace doc_e2e
