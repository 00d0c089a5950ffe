/*
 * Unit tests for in-memory pixel operations: pasting one image into another, brightness and
 * contrast, hue and saturation, mosaic blocks, and converting an image to the kind of a model
 * image. Each test builds tiny images, writes known pixels or palette entries, runs one operation
 * and compares raw row bytes, table entries or status codes with values worked out by hand.
 * Progress callbacks are used to see how work is counted and how it stops. The conversion tests
 * tie back to pasting, which accepts only images of the same kind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tov/adjust.h"
#include "tov/color.h"
#include "image_ptr.h"
#include "tov/image.h"
#include "tov/mask.h"

namespace {

// Called as Make(width, height, bits, model). Several tests count on a new image being all zero:
// they write only some pixels and expect 0 elsewhere.
constexpr ImageMaker Make{};

// Sets every pixel byte in one call, which relies on the rows being contiguous from row 0 upwards.
// At 8 bits v is the grey level or palette index; at 24 bits it goes into all three channels.
void Fill(TovImage* img, uint8_t v) { std::memset(TovGetRowAddress(img, 0), v, img->pixelBytes); }

TEST(Paste, KindsMustMatch) {
  auto dst = Make(4, 4, 8, TOV_MODEL_PALETTE);
  auto src = Make(2, 2, 24, TOV_MODEL_TRUECOLOR);
  Fill(src.get(), 9);
  EXPECT_EQ(TovPasteImage(nullptr, dst.get(), src.get(), 0, 0), TOV_ERR_MISMATCH);
  EXPECT_EQ(TovGetRowAddress(dst.get(), 0)[0], 0);
  // Equal depth is not enough: 8-bit grey and 8-bit palette bytes mean different things, so the
  // model has to match too.
  auto gray = Make(2, 2, 8, TOV_MODEL_GRAY);
  EXPECT_EQ(TovPasteImage(nullptr, dst.get(), gray.get(), 0, 0), TOV_ERR_MISMATCH);
}

TEST(Paste, ClipsAndShiftsAtEveryDepth) {
  for (int bits : {1, 4, 8, 24}) {
    const int model = bits == 24 ? TOV_MODEL_TRUECOLOR : TOV_MODEL_PALETTE;
    auto dst = Make(5, 5, bits, model);
    auto src = Make(3, 3, bits, model);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        // Gives neighbouring pixels different values that fit the depth: 0 and 1 alternating at 1
        // bit, 1 to 9 otherwise. Source (1, 2) is number 7, so it holds 1 at 1 bit and 8 at the
        // other depths.
        const int v = (y * 3 + x) % (bits == 1 ? 2 : 9) + (bits == 1 ? 0 : 1);
        TovSetPixel(src.get(), x, y, v, TovColor{static_cast<uint8_t>(v), 0, 0});
      }
    // The negative offset drops the first source column and the first two rows. At 1 and 4 bits
    // the column shift also moves pixels to other bit positions within a byte, which whole-byte
    // copying would get wrong.
    ASSERT_EQ(TovPasteImage(nullptr, dst.get(), src.get(), -1, -2), TOV_OK);
    // Destination (0, 0) takes source (1, 2); (2, 0) is past the source's right edge.
    int32_t v, want;
    TovColor c, wc;
    TovGetPixel(dst.get(), 0, 0, &v, &c);
    TovGetPixel(src.get(), 1, 2, &want, &wc);
    // True colour has no index to compare, so the blue channel, where v was stored, stands in for
    // it.
    EXPECT_EQ(bits == 24 ? c.blue : v, bits == 24 ? wc.blue : want) << bits;
    TovGetPixel(dst.get(), 1, 0, &v, &c);
    TovGetPixel(src.get(), 2, 2, &want, &wc);
    EXPECT_EQ(bits == 24 ? c.blue : v, bits == 24 ? wc.blue : want) << bits;
    TovGetPixel(dst.get(), 2, 0, &v, &c);
    EXPECT_EQ(bits == 24 ? c.blue : v, 0) << bits;
    // Destination (0, 1) would need source row 3, which is past the bottom edge, so it stays 0.
    TovGetPixel(dst.get(), 0, 1, &v, &c);
    EXPECT_EQ(bits == 24 ? c.blue : v, 0) << bits;
  }
}

TEST(Paste, MaskBlendsGreyAndColourAndGatesIndexed) {
  auto dst = Make(3, 1, 8, TOV_MODEL_GRAY);
  auto src = Make(3, 1, 8, TOV_MODEL_GRAY);
  Fill(dst.get(), 100);
  Fill(src.get(), 200);
  auto mask = Make(3, 1, 8, TOV_MODEL_GRAY);
  const uint8_t m[] = {128, 255, 0};
  std::copy(m, m + 3, TovGetRowAddress(mask.get(), 0));
  TovSetMask(src.get(), mask.get());
  ASSERT_EQ(TovPasteImage(nullptr, dst.get(), src.get(), 0, 0), TOV_OK);
  const uint8_t* r = TovGetRowAddress(dst.get(), 0);
  // Weight 128 of 255 gives 100 + 100 * 128 / 255 = 150; 255 takes the source whole and 0 keeps
  // the destination.
  EXPECT_EQ(r[0], 150);
  EXPECT_EQ(r[1], 200);
  EXPECT_EQ(r[2], 100);

  auto pd = Make(3, 1, 8, TOV_MODEL_PALETTE), ps = Make(3, 1, 8, TOV_MODEL_PALETTE);
  Fill(pd.get(), 1);
  Fill(ps.get(), 7);
  TovSetMask(ps.get(), mask.get());
  TovPasteImage(nullptr, pd.get(), ps.get(), 0, 0);
  EXPECT_EQ(TovGetRowAddress(pd.get(), 0)[0], 7);  // indexed: any nonzero weight copies
  EXPECT_EQ(TovGetRowAddress(pd.get(), 0)[2], 1);
}

TEST(Paste, CancelKeepsRowsAndEndsProgress) {
  auto dst = Make(2, 3, 8, TOV_MODEL_PALETTE), src = Make(2, 3, 8, TOV_MODEL_PALETTE);
  Fill(src.get(), 5);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  TovProgress p{};
  p.userData = &seen;
  p.callback = [](TovProgress* r) {
    // decltype does not evaluate seen, so the lambda needs no capture and still converts to the
    // plain function pointer the callback field takes.
    static_cast<decltype(seen)*>(r->userData)->emplace_back(r->done, r->total);
    return r->done == 1 ? 1 : 0;
  };
  // The callback runs after a row is written, so cancelling at done == 1 leaves row 0 pasted and
  // row 1 untouched. The closing 0, 0 call still arrives after a cancel.
  EXPECT_EQ(TovPasteImage(&p, dst.get(), src.get(), 0, 0), TOV_ERR_CANCELLED);
  EXPECT_EQ(TovGetRowAddress(dst.get(), 0)[0], 5);
  EXPECT_EQ(TovGetRowAddress(dst.get(), 1)[0], 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(1u, 3u));
  EXPECT_EQ(seen[1], std::make_pair(0u, 0u));
}

TEST(BrightnessContrast, TableCases) {
  int32_t t[256];
  TovBrightnessContrastTable(t, 0, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
  // Contrast -100 flattens everything to mid-grey 128, and the brightness of 55 must not shift
  // that result.
  TovBrightnessContrastTable(t, 55, -100);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], 128);
  // Full contrast is a hard step between 127 and 128.
  TovBrightnessContrastTable(t, 0, 100);
  EXPECT_EQ(t[127], 0);
  EXPECT_EQ(t[128], 255);
  TovBrightnessContrastTable(t, 100, 0);
  EXPECT_EQ(t[0], 255);
  TovBrightnessContrastTable(t, -10, 0);
  EXPECT_EQ(t[10], 0);
  EXPECT_EQ(t[100], 75);  // 100 - 10 * 255 / 100 = 100 - 25
  TovBrightnessContrastTable(t, 0, 2);  // curve entry 51 = 1031
  EXPECT_EQ(t[228], 1031 * 100 / 1000 + 128);
  // -103100 / 1000 truncates to -103, giving 25; rounding down would give 24.
  EXPECT_EQ(t[28], -1031 * 100 / 1000 + 128);  // truncation toward zero
  EXPECT_EQ(TovContrastCurve[0], 0);
  EXPECT_EQ(TovContrastCurve[7], 110);
  EXPECT_EQ(TovContrastCurve[49], 969);
  // Entries are gains in thousandths, so 1000 leaves values unchanged.
  EXPECT_EQ(TovContrastCurve[50], 1000);
  EXPECT_EQ(TovContrastCurve[99], 63656);
  // Out-of-range settings stay inside the curve table.
  TovBrightnessContrastTable(t, 500, 300);
  EXPECT_EQ(t[0], 255);
}

TEST(BrightnessContrast, AppliesPerKind) {
  auto g4 = Make(2, 1, 4, TOV_MODEL_GRAY);
  TovSetPixel(g4.get(), 0, 0, 3, {});
  TovSetPixel(g4.get(), 1, 0, 14, {});
  ASSERT_EQ(TovAdjustBrightnessContrast(nullptr, g4.get(), 20, 0), TOV_OK);
  int32_t v;
  TovColor c;
  TovGetPixel(g4.get(), 0, 0, &v, &c);
  // A 4-bit level is widened by 17, adjusted, then cut back: 3 becomes 51, plus 20 * 255 / 100 =
  // 51 makes 102, and 102 >> 4 is 6. Level 14 passes 255 and is clamped, so it ends at 15.
  EXPECT_EQ(v, (3 * 17 + 51) >> 4);
  TovGetPixel(g4.get(), 1, 0, &v, &c);
  EXPECT_EQ(v, 15);

  auto pal = Make(1, 1, 8, TOV_MODEL_PALETTE);
  TovColor e{10, 100, 200};
  TovSetPalette(pal.get(), 3, 1, &e);
  ASSERT_EQ(TovAdjustBrightnessContrast(nullptr, pal.get(), 10, 0), TOV_OK);
  EXPECT_EQ(pal->palette[3].blue, 35);
  EXPECT_EQ(pal->palette[3].red, 225);
  // The grey table has to follow the changed palette: (18750 + 17100 + 1015) >> 8 = 144.
  EXPECT_EQ(pal->grayTable[3], (125 * 150 + 225 * 76 + 35 * 29) >> 8);

  auto bw = Make(1, 1, 1, TOV_MODEL_BW);
  EXPECT_EQ(TovAdjustBrightnessContrast(nullptr, bw.get(), 10, 0), TOV_ERR_UNSUPPORTED);
}

TEST(HueSaturation, PaletteHueWrapsAndUnsupportedModels) {
  auto pal = Make(1, 1, 4, TOV_MODEL_PALETTE);
  TovHsv in{5, 80, 90};
  TovColor c;
  TovHsvToRgb(&in, &c, 1);
  TovSetPalette(pal.get(), 0, 1, &c);
  // 5 - 370 = -365, which is still negative after adding 360 once, so the wrap must cope with more
  // than one turn to reach 355.
  ASSERT_EQ(TovAdjustHueSaturation(nullptr, pal.get(), -370, 0), TOV_OK);
  TovHsv out;
  TovRgbToHsv(&pal->palette[0], &out, 1);
  EXPECT_NEAR(out.hue, 355, 1);

  auto gray = Make(1, 1, 8, TOV_MODEL_GRAY);
  EXPECT_EQ(TovAdjustHueSaturation(nullptr, gray.get(), 10, 0), TOV_ERR_UNSUPPORTED);

  // Saturation -100 on true colour leaves grey pixels.
  auto rgb = Make(2, 1, 24, TOV_MODEL_TRUECOLOR);
  TovSetPixel(rgb.get(), 0, 0, 0, {20, 90, 200});
  ASSERT_EQ(TovAdjustHueSaturation(nullptr, rgb.get(), 0, -100), TOV_OK);
  const uint8_t* p = TovGetRowAddress(rgb.get(), 0);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
}

TEST(Mosaic, BlocksAreCutAtTheEdges) {
  auto img = Make(20, 10, 8, TOV_MODEL_GRAY);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) TovGetRowAddress(img.get(), y)[x] = static_cast<uint8_t>(x);
  std::vector<uint32_t> totals;
  TovProgress p{};
  p.userData = &totals;
  p.callback = [](TovProgress* r) {
    static_cast<std::vector<uint32_t>*>(r->userData)->push_back(r->total);
    return 0;
  };
  ASSERT_EQ(TovMosaic(&p, img.get(), 8), TOV_OK);
  // Progress counts rows of blocks, not pixel rows: 10 rows in blocks of 8 make 2.
  EXPECT_EQ(totals.front(), 2u);
  for (int y : {0, 7, 8, 9}) {
    const uint8_t* r = TovGetRowAddress(img.get(), y);
    // Averages are truncated: 28 / 8 = 3. The last block is only 4 wide and must be divided by its
    // own pixel count, 70 / 4 = 17.
    EXPECT_EQ(r[0], 3);    // (0 + ... + 7) / 8
    EXPECT_EQ(r[15], 11);  // (8 + ... + 15) / 8
    EXPECT_EQ(r[16], 17);  // (16 + ... + 19) / 4
  }
  auto rgb = Make(3, 1, 24, TOV_MODEL_TRUECOLOR);
  TovSetPixel(rgb.get(), 0, 0, 0, {0, 30, 60});
  TovSetPixel(rgb.get(), 1, 0, 0, {3, 0, 0});
  ASSERT_EQ(TovMosaic(nullptr, rgb.get(), 2), TOV_OK);
  // Bytes 3 and 5 are the second pixel's blue and red: 3 / 2 = 1 and 60 / 2 = 30, so each channel
  // is averaged separately.
  EXPECT_EQ(TovGetRowAddress(rgb.get(), 0)[3], 1);
  EXPECT_EQ(TovGetRowAddress(rgb.get(), 0)[5], 30);
  EXPECT_EQ(TovMosaic(nullptr, rgb.get(), 0), TOV_ERR_INVALID);
  auto pal = Make(3, 1, 8, TOV_MODEL_PALETTE);
  EXPECT_EQ(TovMosaic(nullptr, pal.get(), 2), TOV_ERR_UNSUPPORTED);
}

}  // namespace

namespace {

TEST(ConvertLike, TakesTheModelsDepthAndModel) {
  auto src = Make(6, 4, 24, TOV_MODEL_TRUECOLOR);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) TovSetPixel(src.get(), x, y, 0, TovColor{static_cast<uint8_t>(x * 40), 90, 200});
  struct Case { int bits, model; } cases[] = {{1, TOV_MODEL_BW},     {1, TOV_MODEL_PALETTE}, {1, TOV_MODEL_GRAY},
                                              {4, TOV_MODEL_PALETTE}, {8, TOV_MODEL_GRAY},    {8, TOV_MODEL_PALETTE},
                                              {24, TOV_MODEL_TRUECOLOR}};
  for (const auto& c : cases) {
    auto model = Make(2, 2, c.bits, c.model);
    if (c.model == TOV_MODEL_PALETTE) {
      const TovColor two[2] = {{0, 0, 0}, {200, 90, 200}};
      TovSetPalette(model.get(), 0, 2, two);
    }
    TovImage* out = nullptr;
    // A size of 0, 0 keeps the source's size, not the 2 by 2 of the model.
    ASSERT_EQ(TovConvertLike(nullptr, model.get(), src.get(), &out, 0, 0), TOV_OK) << c.bits << "/" << c.model;
    TovImagePtr hold(out);
    EXPECT_EQ(out->bitCount, c.bits);
    EXPECT_EQ(out->model, c.model);
    EXPECT_EQ(out->width, 6);
    if (c.model == TOV_MODEL_PALETTE && c.bits == 1) {
      EXPECT_EQ(out->palette[1].blue, 200);
      // Every pixel is nearer the second colour than black.
      for (int x = 2; x < 6; ++x) {
        int32_t v;
        TovColor px;
        // At x = 2 the pixel is (80, 90, 200): its squared distance is 14400 to entry 1 and 54500
        // to black.
        TovGetPixel(out, x, 1, &v, &px);
        EXPECT_EQ(v, 1) << x;
      }
    }
    // The paste the conversion prepares for now succeeds.
    auto dst = Make(6, 4, c.bits, c.model);
    EXPECT_EQ(TovPasteImage(nullptr, dst.get(), out, 0, 0), TOV_OK);
  }
}

TEST(ConvertLike, CarriesTheMaskAndResizesIt) {
  auto src = Make(4, 4, 8, TOV_MODEL_GRAY);
  auto mask = Make(4, 4, 8, TOV_MODEL_GRAY);
  // Only the right half of the mask is opaque, so after stretching to 8 by 2 the last column must
  // be 255 and the first 0.
  for (int y = 0; y < 4; ++y) TovGetRowAddress(mask.get(), y)[2] = TovGetRowAddress(mask.get(), y)[3] = 255;
  TovSetMask(src.get(), mask.get());
  auto model = Make(1, 1, 24, TOV_MODEL_TRUECOLOR);
  TovImage* out = nullptr;
  ASSERT_EQ(TovConvertLike(nullptr, model.get(), src.get(), &out, 8, 2), TOV_OK);
  TovImagePtr hold(out);
  ASSERT_NE(out->mask, nullptr);
  EXPECT_EQ(out->mask->width, 8);
  EXPECT_EQ(out->mask->height, 2);
  // The mask stays 8-bit even though the image itself becomes 24-bit.
  EXPECT_EQ(out->mask->bitCount, 8);
  EXPECT_EQ(TovGetRowAddress(out->mask, 1)[7], 255);
  EXPECT_EQ(TovGetRowAddress(out->mask, 0)[0], 0);
}

}  // namespace
