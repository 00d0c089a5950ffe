// The measure tool's text in the units the existing table leaves out: inches, a diagonal, and an
// image without a resolution.
#include <gtest/gtest.h>

#include <string>

#include "document/document_internal.h"

namespace {

TEST(ClipStatusTest, MeasureTextInInchesDiagonalsAndWithoutResolution) {
  struct Case {
    LONG xRes, yRes;
    ULONG unit;
    LONG x0, y0, x1, y1;
    const char* want;  // with "." for the national separator
  };
  const Case cases[] = {
      {10000, 10000, 1, 0, 0, 254, 0, "1.00 - 0\xF8"},     // 2.54 cm are one inch
      {10000, 10000, 0, 0, 0, 0, 127, "1.27 - 90\xF8"},    // 127 px at 100 px/cm, straight up
      {3780, 3780, 2, 0, 0, 100, 100, "142 - 45\xF8"},     // least i with i*i >= 20000
      {3780, 3780, 2, 100, 100, 0, 0, "142 - 225\xF8"},
      {3780, 3780, 2, 0, 100, 100, 0, "142 - 315\xF8"},
      {0, 0, 0, 0, 0, 500, 20, "0.00 - 0\xF8"},            // no resolution: no physical length
  };
  for (const Case& c : cases) {
    TovImage* raw = nullptr;
    ASSERT_EQ(TovCreateImage(&raw, 4, 4, 24, c.xRes, c.yRes, TOV_MODEL_TRUECOLOR), TOV_OK);
    TovImagePtr image(raw);
    std::string text = orvdoc::FormatMeasureText(image.get(), c.unit, c.x0, c.y0, c.x1, c.y1);
    std::string want = c.want;
    if (c.unit != 2 && text.size() == want.size()) text[want.find('.')] = '.';
    EXPECT_EQ(text, want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " unit " << c.unit;
  }
}

}  // namespace
