/*
 * Tests crop, fill, mirror and flip down to single bits and padding bytes. Expected images are
 * built one pixel at a time through the fixture helpers or taken from a copy made before the call,
 * since fill, mirror and flip work in place. Progress logs count the reports and can cancel
 * part-way; after a cancel, the rows already done are expected to stay changed and a closing call
 * still to arrive.
 */
#include "tov/geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pixel_fixture.h"
#include "pixel_ref.h"

namespace {

constexpr std::pair<int, int> kKinds[] = {
    {1, TOV_MODEL_BW}, {4, TOV_MODEL_PALETTE}, {8, TOV_MODEL_GRAY}, {24, TOV_MODEL_TRUECOLOR}};

// The output pointer starts as a non-null dummy, so finding null after a refusal proves that the
// call cleared it. On success the result takes ownership. rc is for tests that care which error
// came back.
TovImagePtr Crop(const TovImage* image, int x, int y, int w, int h, int* rc = nullptr) {
  TovImage* out = reinterpret_cast<TovImage*>(1);
  const int status = TovCropImage(image, &out, x, y, w, h);
  if (rc) *rc = status;
  if (status == TOV_OK) return TovImagePtr(out);
  EXPECT_EQ(out, nullptr);
  return nullptr;
}

// Leftmost pixel first.
std::string Bits(const TovImage* image, int y, int count) {
  std::string s;
  // The highest bit of a byte is its leftmost pixel: x = 9 is byte 1, mask 0x40.
  for (int x = 0; x < count; ++x) s += (TovGetRowAddress(image, y)[x >> 3] & (0x80 >> (x & 7))) ? '1' : '0';
  return s;
}

TEST(CropImage, CopiesTheRectangleAtEveryAlignment) {
  for (const auto& [bits, model] : kKinds) {
    TovImagePtr image = RandomImage(37, 9, bits, 200 + bits, model);
    // Start columns on and off byte boundaries meet widths that end on and off them. Spans such as
    // 8 + 29 and 36 + 1 stop exactly at the right edge, 37.
    for (const auto& [x, w] : {std::pair{0, 37}, std::pair{1, 5}, std::pair{3, 17}, std::pair{8, 29}, std::pair{36, 1},
                               std::pair{7, 9}, std::pair{5, 32}}) {
      TovImagePtr out = Crop(image.get(), x, 2, w, 6);
      ASSERT_TRUE(out);
      TovImagePtr ref = MakeImage(w, 6, bits, model);  // zeroed: bits and nibbles past the width stay 0
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < w; ++j) SetPx(ref.get(), j, i, Px(image.get(), x + j, 2 + i));
      EXPECT_TRUE(SamePixels(out.get(), ref.get())) << bits << " bits x " << x << " w " << w;
    }
  }
}

TEST(CropImage, KeepsPaletteOrRamp) {
  TovImagePtr palette = RandomImage(8, 8, 8, 5);
  TovImagePtr out = Crop(palette.get(), 1, 1, 3, 3);
  EXPECT_EQ(std::memcmp(out->palette, palette->palette, sizeof out->palette), 0);
  EXPECT_EQ(std::memcmp(out->grayTable, palette->grayTable, sizeof out->grayTable), 0);
  TovImagePtr gray = MakeImage(8, 8, 4, TOV_MODEL_GRAY);
  TovImagePtr grayOut = Crop(gray.get(), 0, 0, 2, 2);
  // Four bits address 16 colours, so the comparison stops after those entries.
  EXPECT_EQ(std::memcmp(grayOut->palette, gray->palette, 16 * sizeof(TovColor)), 0);
}

TEST(CropImage, RefusesRectanglesOutsideTheImage) {
  TovImagePtr image = MakeGray(10, 8);
  int rc = 0;
  // Each rectangle crosses one edge. In the last, x plus width is 0x80000010, more than a signed
  // 32-bit int holds, so a bounds test that adds the two in int could let it through.
  for (const auto& r : {std::array{-1, 0, 5, 5}, std::array{6, 0, 5, 5}, std::array{0, -1, 5, 5},
                        std::array{0, 4, 5, 5}, std::array{0, 0, 11, 1}, std::array{0x7FFFFFF0, 0, 0x20, 1}}) {
    EXPECT_FALSE(Crop(image.get(), r[0], r[1], r[2], r[3], &rc));
    EXPECT_EQ(rc, TOV_ERR_OUTSIDE) << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
  }
  // An empty rectangle gives a different error from one that leaves the image.
  EXPECT_FALSE(Crop(image.get(), 0, 0, 0, 3, &rc));
  EXPECT_EQ(rc, TOV_ERR_INVALID);
  EXPECT_TRUE(Crop(image.get(), 0, 0, 10, 8));
}

TEST(FillRect, SetsEveryPixelOfTheRectangleOnly) {
  for (const auto& [bits, model] : kKinds) {
    for (const auto& [x, w] : {std::pair{0, 37}, std::pair{1, 1}, std::pair{3, 17}, std::pair{8, 8}, std::pair{9, 20}}) {
      TovImagePtr image = RandomImage(37, 7, bits, 300 + bits, model);
      TovImagePtr ref = Copy(image.get());
      // The 24-bit value is the same colour that the call gets in parts: 0x12 red, 0x34 green,
      // 0x56 blue.
      const uint32_t value = bits == 24 ? 0x123456 : (bits == 1 ? 1 : 9);
      // Rows 1 to 5 of 7 are filled, so a stray write above or below the rectangle would show.
      for (int i = 1; i < 6; ++i)
        for (int j = x; j < x + w; ++j) SetPx(ref.get(), j, i, value);
      ProgressLog log;
      ASSERT_EQ(TovFillRect(log.get(), image.get(), x, 1, w, 5, static_cast<int32_t>(value), {0x56, 0x34, 0x12}),
                TOV_OK);
      EXPECT_TRUE(SamePixels(image.get(), ref.get())) << bits << " bits x " << x << " w " << w;
      EXPECT_TRUE(log.RowsThenEnd(5));
    }
  }
  // 1 bit: any nonzero value sets, zero clears.
  TovImagePtr bw = MakeImage(12, 1, 1, TOV_MODEL_BW);
  TovFillRect(nullptr, bw.get(), 2, 0, 9, 1, 7, {});
  EXPECT_EQ(Bits(bw.get(), 0, 12), "001111111110");
  // Columns 4 and 5 are cleared in a byte whose other set bits have to survive.
  TovFillRect(nullptr, bw.get(), 4, 0, 2, 1, 0, {});
  EXPECT_EQ(Bits(bw.get(), 0, 12), "001100111110");
}

TEST(FillRect, OddStartColumnChangesOnlyTheLowNibble) {
  TovImagePtr image = MakeImage(6, 1, 4, TOV_MODEL_PALETTE);
  std::memset(TovGetRowAddress(image.get(), 0), 0xAB, 4);
  // Pixel 1 shares byte 0 with pixel 0, whose nibble A must be kept.
  ASSERT_EQ(TovFillRect(nullptr, image.get(), 1, 0, 1, 1, 5, {}), TOV_OK);
  EXPECT_EQ(TovGetRowAddress(image.get(), 0)[0], 0xA5);
  EXPECT_EQ(TovGetRowAddress(image.get(), 0)[1], 0xAB);
}

TEST(FillRect, ClipsToTheImageAndStopsOnCancel) {
  TovImagePtr image = MakeGray(7, 6);
  ProgressLog log;
  // The request is cut down to columns 5..6 and rows 4..5.
  ASSERT_EQ(TovFillRect(log.get(), image.get(), 5, 4, 100, 100, 9, {}), TOV_OK);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(At(image.get(), x, y), (x >= 5 && y >= 4) ? 9 : 0);
  EXPECT_TRUE(log.RowsThenEnd(2));  // the rows actually filled
  for (int y = 0; y < 6; ++y) EXPECT_EQ(TovGetRowAddress(image.get(), y)[7], 0);  // padding untouched

  ProgressLog outside;
  // This rectangle ends at column -10, left of the image. A fill with nothing to do counts as
  // success, whereas a crop outside the image is refused.
  EXPECT_EQ(TovFillRect(outside.get(), image.get(), -20, -3, 10, 20, 1, {}), TOV_OK);
  EXPECT_EQ(TovFillRect(outside.get(), image.get(), 2, 2, 0, 3, 1, {}), TOV_OK);
  EXPECT_EQ(outside.calls.size(), 2u);  // nothing to fill: only the closing calls

  ProgressLog cancel(2);
  EXPECT_EQ(TovFillRect(cancel.get(), image.get(), 0, 0, 7, 6, 77, {}), TOV_ERR_CANCELLED);
  // The second report cancels, and it comes after its row is written, so rows 0 and 1 hold 77.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(At(image.get(), 0, y), y < 2 ? 77 : 0);
  EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));
}

TEST(MirrorImage, PackedRowsReverseExactlyTheirPixels) {
  TovImagePtr bw = MakeImage(10, 1, 1, TOV_MODEL_BW);
  uint8_t* p = TovGetRowAddress(bw.get(), 0);
  p[0] = 0xC0, p[1] = 0x7F, p[2] = 0x5A, p[3] = 0xA5;  // 1100000001, then six padding bits of 1
  ASSERT_EQ(TovMirrorImage(nullptr, bw.get()), TOV_OK);
  // 1100000001 reversed is 1000000011. The six ones that padded byte 1 come out as zeros.
  EXPECT_EQ(Bits(bw.get(), 0, 16), "1000000011000000");
  EXPECT_EQ(p[2], 0x5A);  // bytes past the last partly used one are not touched
  EXPECT_EQ(p[3], 0xA5);

  TovImagePtr four = MakeImage(3, 1, 4, TOV_MODEL_PALETTE);
  p = TovGetRowAddress(four.get(), 0);
  p[0] = 0x12, p[1] = 0x3F;
  ASSERT_EQ(TovMirrorImage(nullptr, four.get()), TOV_OK);
  // Pixels 1, 2, 3 become 3, 2, 1. The padding nibble F is dropped, not moved to the front, and
  // the unused nibble ends as 0.
  EXPECT_EQ(p[0], 0x32);
  EXPECT_EQ(p[1], 0x10);
}

TEST(MirrorImage, EveryDepthAndWidthAgainstReversedPixels) {
  std::vector<int> widths;
  // At 1 bit, these widths leave each possible number of spare bits in the last byte at least
  // three times.
  for (int w = 1; w <= 26; ++w) widths.push_back(w);
  for (const int w : {255, 256, 257, 258, 300, 513, 1000}) widths.push_back(w);  // long rows go in chunks
  for (const auto& [bits, model] : kKinds)
    for (const int w : widths) {
      TovImagePtr image = RandomImage(w, 3, bits, 400 + w, model);
      TovImagePtr before = Copy(image.get());
      ProgressLog log;
      ASSERT_EQ(TovMirrorImage(log.get(), image.get()), TOV_OK);
      EXPECT_TRUE(log.RowsThenEnd(3));
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(Px(image.get(), x, y), Px(before.get(), w - 1 - x, y)) << bits << " " << w;
        // Packed rows: the rest of the last partly used byte becomes 0, later bytes stay.
        const int used = (w * bits + 7) / 8;
        const uint8_t* row = TovGetRowAddress(image.get(), y);
        if (bits < 8 && (w * bits) % 8) {
          ASSERT_EQ(row[used - 1] & (0xFF >> ((w * bits) % 8)), 0);
        }
        for (int i = used; i < image->rowBytes; ++i) ASSERT_EQ(row[i], TovGetRowAddress(before.get(), y)[i]);
      }
      TovMirrorImage(nullptr, image.get());
      // A second mirror brings the pixels back but not the padding bits cleared by the first, so
      // pixel values are compared here and not whole rows.
      EXPECT_TRUE(SamePixelValues(image.get(), before.get()));
    }
}

TEST(MirrorImage, CancelKeepsTheRowsDone) {
  TovImagePtr image = RandomImage(5, 4, 8, 9);
  TovImagePtr before = Copy(image.get());
  ProgressLog cancel(1);
  EXPECT_EQ(TovMirrorImage(cancel.get(), image.get()), TOV_ERR_CANCELLED);
  EXPECT_EQ(At(image.get(), 0, 0), At(before.get(), 4, 0));
  EXPECT_EQ(At(image.get(), 0, 1), At(before.get(), 0, 1));
  // One row report, then the closing call.
  EXPECT_EQ(cancel.calls.size(), 2u);
}

TEST(FlipImage, ExchangesWholeRows) {
  for (const int h : {1, 2, 5, 6}) {
    TovImagePtr image = RandomImage(7, h, 24, 500 + h);
    TovImagePtr before = Copy(image.get());
    ProgressLog log;
    ASSERT_EQ(TovFlipImage(log.get(), image.get()), TOV_OK);
    // Rows are exchanged in pairs and progress counts the pairs: 5 rows make 2 reports.
    EXPECT_TRUE(log.RowsThenEnd(static_cast<uint32_t>(h / 2)));  // one row: only the closing call
    for (int y = 0; y < h; ++y)  // padding included; an odd middle row stays
      ASSERT_EQ(std::memcmp(TovGetRowAddress(image.get(), y), TovGetRowAddress(before.get(), h - 1 - y),
                            static_cast<size_t>(image->rowBytes)),
                0);
    TovFlipImage(nullptr, image.get());
    EXPECT_TRUE(SamePixels(image.get(), before.get()));
  }
  TovImagePtr image = RandomImage(3, 6, 8, 1);
  TovImagePtr before = Copy(image.get());
  ProgressLog cancel(2);
  EXPECT_EQ(TovFlipImage(cancel.get(), image.get()), TOV_ERR_CANCELLED);
  // Pairs (0, 5) and (1, 4) were exchanged before the cancel; the pair (2, 3) was not reached.
  EXPECT_EQ(At(image.get(), 0, 1), At(before.get(), 0, 4));
  EXPECT_EQ(At(image.get(), 0, 2), At(before.get(), 0, 2));
  EXPECT_EQ(cancel.calls.back(), std::make_pair(0u, 0u));
}

}  // namespace
