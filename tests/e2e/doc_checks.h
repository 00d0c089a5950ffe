// What the documents end-to-end steps share: the fixture files, zoom and condition arguments,
// and the judgement of a view found on the screen.
#pragma once

#include <string>

#include "doc_images.h"
#include "doc_screen.h"

namespace doc_e2e {

// pattern.bmp (24 bits), colors200.gif and colors256.gif (8 bits) of the pictures in doc_images.h.
bool WriteFixtures(const std::string& dir);

// "4" (400 %) or "1/4" (25 %).
bool ParseZoom(const char* text, ViewCheck* check);

struct Expect {
  bool full = false;         // the whole view visible
  bool topLeft = false;      // the view's top-left corner visible
  bool bottomRight = false;  // the view's bottom-right corner visible
  int minWidth = 0, minHeight = 0;  // at least this much of the view visible, in screen pixels
};
// "full", "top-left", "bottom-right" or "min WxH" (value in next, *i moved past it).
bool ParseExpect(const char* word, const char* next, Expect* expect, int* i);

// Empty when the view was found, shows its pixels right and meets the conditions.
std::string Judge(const ViewFound& found, const Picture& image, const ViewCheck& check, const Expect& expect);

}  // namespace doc_e2e
