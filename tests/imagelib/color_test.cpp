/*
 * Checks palette cubes, ordered dithering, HSV conversion, nearest-colour search and inversion
 * against values worked out apart from the library. CubeIndex() repeats the dither for one pixel
 * with Bayer() as its threshold, so the expected indexes do not rest on the library's matrix,
 * which has a test of its own. Colour literals run blue, green, red. A full dither creates the
 * cube image, and a rectangle call then refreshes part of it in place. Inversion also covers
 * progress and cancel, where a step is a row or, for palette images, a palette entry.
 */
#include "tov/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel_fixture.h"
#include "pixel_ref.h"

namespace {

bool SameColor(const TovColor& a, const TovColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The Bayer matrix by bit interleaving, independent of the recursive construction.
int Bayer(int i, int j) {
  int v = 0;
  // The coarsest position bits give the finest value digits: D = [[0, 2], [3, 1]].
  for (int bit = 3; bit >= 0; --bit) {
    // At (0, 1) bit 0 gives digit 2 shifted by 6, so 128; at (0, 8) bit 3 gives digit 2 unshifted,
    // so 2.
    const int a = (i >> bit) & 1, b = (j >> bit) & 1;
    const int digit = a ? (b ? 1 : 3) : (b ? 2 : 0);
    v |= digit << (2 * (3 - bit));
  }
  return v;
}

int CubeIndex(const TovColor& c, int x, int y) {
  // The row is the first matrix index, so y comes before x.
  const int m = Bayer(y % 16, x % 16);
  // 1286 * 255 = 327930 is just above 5 * 65536, and the largest m adds 65280, ending at 393210,
  // still below 6 * 65536. So 255 is level 5 and 0 is level 0 at any position.
  const auto level = [m](int v) { return (m * 256 + 1286 * v) >> 16; };
  return level(c.red) * 36 + level(c.green) * 6 + level(c.blue);
}

TEST(ColorTables, BayerMatrixIsTheRecursiveOne) {
  const int firstRow[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
  for (int j = 0; j < 16; ++j) EXPECT_EQ(TovBayer16[0][j], firstRow[j]);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) EXPECT_EQ(TovBayer16[i][j], Bayer(i, j)) << i << "," << j;
  // The table accepts indexes from -255 up, so a signed difference can be used without taking its
  // absolute value.
  EXPECT_EQ(TovSquares[-255], 65025);
  EXPECT_EQ(TovSquares[-3], 9);
  EXPECT_EQ(TovCubeLevels[255], 255 * 1286);
}

TEST(SetCubePalette, FillsTheCubeThroughThePalette) {
  TovImagePtr image = MakeImage(4, 4, 8, TOV_MODEL_PALETTE);
  ASSERT_EQ(TovSetCubePalette(image.get(), 8, 8, 4), TOV_OK);
  EXPECT_TRUE(SameColor(image->palette[255], {255, 255, 255}));
  EXPECT_TRUE(SameColor(image->palette[4], {0, 36, 0}));  // blue, green, red
  // This entry is red step 3, green step 5, blue step 2: 3 * 255 / 7 = 109, 5 * 255 / 7 = 182 and
  // 2 * 255 / 3 = 170.
  EXPECT_TRUE(SameColor(image->palette[(3 * 8 + 5) * 4 + 2], {170, 182, 109}));
  EXPECT_EQ(image->grayTable[255], 254);  // recomputed by the palette setter

  // A smaller cube leaves the entries after it alone.
  TovImagePtr small = MakeImage(4, 4, 8, TOV_MODEL_PALETTE);
  // 2 * 2 * 2 fills entries 0..7, so entry 8 is the first that must survive.
  small->palette[8] = {1, 2, 3};
  ASSERT_EQ(TovSetCubePalette(small.get(), 2, 2, 2), TOV_OK);
  EXPECT_TRUE(SameColor(small->palette[7], {255, 255, 255}));
  EXPECT_TRUE(SameColor(small->palette[8], {1, 2, 3}));
}

TEST(SetCubePalette, RefusesModelsSizesAndSingleLevels) {
  struct Case {
    // 3 * 3 * 2 = 18 exceeds the 16 entries of a 4-bit image; 2, 1, 1 would fit one bit but has
    // single levels; 65536 * 65536 * 2 is 2^33, which wraps to 0 in 32 bits and would slip through
    // a size test on the product.
    int bits, model, r, g, b;
  } cases[] = {
      {8, TOV_MODEL_GRAY, 2, 2, 2},  {4, TOV_MODEL_PALETTE, 3, 3, 2},  {1, TOV_MODEL_PALETTE, 2, 1, 1},
      {8, TOV_MODEL_PALETTE, 1, 6, 6}, {8, TOV_MODEL_PALETTE, 6, 0, 6}, {8, TOV_MODEL_PALETTE, 6, 6, -2},
      {8, TOV_MODEL_PALETTE, 65536, 65536, 2},
  };
  for (const Case& c : cases) {
    TovImagePtr image = MakeImage(2, 2, c.bits, c.model);
    // Copying the struct copies its palette array, so no second image is needed for the
    // comparison.
    const TovImage before = *image;
    EXPECT_EQ(TovSetCubePalette(image.get(), c.r, c.g, c.b), TOV_ERR_INVALID) << c.r << c.g << c.b;
    EXPECT_EQ(std::memcmp(image->palette, before.palette, sizeof before.palette), 0);
  }
  TovImagePtr four = MakeImage(2, 2, 4, TOV_MODEL_PALETTE);
  EXPECT_EQ(TovSetCubePalette(four.get(), 2, 2, 4), TOV_OK);  // exactly 16 entries
}

TEST(DitherToCube, WhiteAndBlackAreTheCubeCorners) {
  // 37 x 19 is larger than the 16 x 16 matrix both ways, so each threshold is met. White must give
  // 5 * 36 + 5 * 6 + 5 = 215 at all of them.
  TovImagePtr image = MakeColor(37, 19);
  Fill(image.get(), 255);
  TovImage* cube = nullptr;
  ASSERT_EQ(TovDitherToCube(nullptr, image.get(), &cube), TOV_OK);
  TovImagePtr owned(cube);
  EXPECT_EQ(cube->bitCount, 8);
  EXPECT_EQ(cube->model, TOV_MODEL_PALETTE);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(Px(cube, x, y), 215u);
  Fill(image.get(), 0);
  ASSERT_EQ(TovDitherRectToCube(image.get(), cube, 0, 0, 37, 19), TOV_OK);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(Px(cube, x, y), 0u);
}

TEST(DitherToCube, MatchesTheOrderedDitherAndCubePalette) {
  TovImagePtr image = RandomImage(41, 35, 24, 7);
  image->xResolution = 2834;
  TovImage* cube = nullptr;
  ASSERT_EQ(TovDitherToCube(nullptr, image.get(), &cube), TOV_OK);
  TovImagePtr owned(cube);
  EXPECT_EQ(cube->xResolution, 2834);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      TovColor c;
      int32_t index;
      TovGetPixel(image.get(), x, y, &index, &c);
      ASSERT_EQ(Px(cube, x, y), static_cast<uint32_t>(CubeIndex(c, x, y))) << x << "," << y;
    }
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        ASSERT_TRUE(SameColor(cube->palette[r * 36 + g * 6 + b],
                              {static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(r * 51)}));
  for (int i = 216; i < 256; ++i) EXPECT_TRUE(SameColor(cube->palette[i], {0, 0, 0}));
  // Dithering leaves the grey table as created, whereas TovSetCubePalette recomputes it.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(cube->grayTable[i], i);  // the creation ramp
}

TEST(DitherToCube, RefusesImagesWithoutThreeBytesPerPixel) {
  TovImagePtr gray = MakeGray(4, 4);
  // Starts non-null so that the refusal is seen to clear it.
  TovImage* cube = reinterpret_cast<TovImage*>(1);
  EXPECT_EQ(TovDitherToCube(nullptr, gray.get(), &cube), TOV_ERR_UNSUPPORTED);
  EXPECT_EQ(cube, nullptr);
}

TEST(DitherRectToCube, RedithersOnlyTheRectangleInsideTheImage) {
  TovImagePtr image = RandomImage(30, 20, 24, 11);
  TovImage* cube = nullptr;
  ASSERT_EQ(TovDitherToCube(nullptr, image.get(), &cube), TOV_OK);
  TovImagePtr owned(cube);
  TovImagePtr before = Copy(cube);
  // Paint a rectangle that runs past the right and bottom edges, then refresh it.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      if (x >= 22 && y < 6) SetPx(image.get(), x, y, 0xFFFFFF);
  // x 22..41 is cut to 22..29 and y -3..5 to 0..5, exactly the area painted white.
  ASSERT_EQ(TovDitherRectToCube(image.get(), cube, 22, -3, 20, 9), TOV_OK);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(Px(cube, x, y), (x >= 22 && y < 6) ? 215u : Px(before.get(), x, y)) << x << "," << y;
  EXPECT_EQ(TovDitherRectToCube(image.get(), cube, 100, 100, 5, 5), TOV_OK);  // nothing inside

  // One column narrower than the source: the two images must match in size.
  TovImagePtr other = MakeImage(29, 20, 8, TOV_MODEL_PALETTE);
  EXPECT_EQ(TovDitherRectToCube(image.get(), other.get(), 0, 0, 5, 5), TOV_ERR_INVALID);
}

TEST(HsvToRgb, SectorsAndClamping) {
  // Worked through for {30, 50, 80}: red is 80 * 255 / 100 = 204, blue is 204 * 0.5 = 102, and
  // green, halfway up the sector, is 204 * 0.75 = 153.
  struct Case {
    TovHsv hsv;
    TovColor rgb;  // blue, green, red
  } cases[] = {
      {{0, 100, 100}, {0, 0, 255}},     {{60, 100, 100}, {0, 255, 255}},  {{120, 100, 100}, {0, 255, 0}},
      {{180, 100, 100}, {255, 255, 0}}, {{240, 100, 100}, {255, 0, 0}},   {{300, 100, 100}, {255, 0, 255}},
      {{30, 50, 80}, {102, 153, 204}},  {{359, 100, 100}, {4, 0, 255}},   {{200, 0, 50}, {127, 127, 127}},
      {{0, 150, 100}, {0, 0, 255}},     {{120, 100, 200}, {0, 255, 0}},  // percentages above 100 clamp
  };
  for (const Case& c : cases) {
    TovColor out{1, 2, 3};
    EXPECT_EQ(TovHsvToRgb(&c.hsv, &out, 1), TOV_OK);
    EXPECT_TRUE(SameColor(out, c.rgb)) << c.hsv.hue << " " << int{c.hsv.saturation} << " " << int{c.hsv.value}
                                       << " -> " << int{out.red} << "," << int{out.green} << "," << int{out.blue};
  }
  // A bad entry does not stop the run, so the one after it still converts.
  const TovHsv bad[2] = {{360, 100, 100}, {120, 100, 100}};
  TovColor out[2] = {{7, 8, 9}, {7, 8, 9}};
  TovHsvToRgb(bad, out, 2);
  EXPECT_TRUE(SameColor(out[0], {7, 8, 9}));  // a hue of 360 writes nothing
  EXPECT_TRUE(SameColor(out[1], {0, 255, 0}));
}

TEST(RgbToHsv, HueBranchesTiesAndGreys) {
  // The integer rounding is part of what is tested: {100, 200, 50} has saturation 74 although 150
  // / 200 is 75 percent, and {0, 128, 255} has hue 31 where 60 * 128 / 255 is about 30.1. An exact
  // formula would miss these.
  struct Case {
    TovColor rgb;
    TovHsv hsv;
  } cases[] = {
      {{0, 0, 255}, {0, 100, 100}},    {{0, 255, 255}, {60, 100, 100}},  {{0, 255, 0}, {120, 100, 100}},
      {{255, 255, 0}, {180, 100, 100}}, {{255, 0, 0}, {240, 100, 100}},   {{255, 0, 255}, {300, 100, 100}},
      {{0, 128, 255}, {31, 100, 100}},  {{128, 0, 255}, {329, 100, 100}}, {{0, 255, 128}, {89, 100, 100}},
      {{100, 200, 50}, {140, 74, 78}},  {{200, 50, 100}, {260, 74, 78}},  {{50, 100, 200}, {20, 74, 78}},
  };
  for (const Case& c : cases) {
    TovHsv out{999, 1, 1};
    EXPECT_EQ(TovRgbToHsv(&c.rgb, &out, 1), TOV_OK);
    EXPECT_EQ(out.hue, c.hsv.hue) << int{c.rgb.red} << "," << int{c.rgb.green} << "," << int{c.rgb.blue};
    EXPECT_EQ(out.saturation, c.hsv.saturation);
    EXPECT_EQ(out.value, c.hsv.value);
  }
  // A grey has no hue, so that field keeps what the caller put there; 123 and 45 are marks that
  // show it.
  const TovColor grays[2] = {{128, 128, 128}, {0, 0, 0}};
  TovHsv out[2] = {{123, 9, 9}, {45, 9, 9}};
  TovRgbToHsv(grays, out, 2);
  EXPECT_EQ(out[0].hue, 123);  // left as it was
  EXPECT_EQ(out[0].saturation, 0);
  EXPECT_EQ(out[0].value, 50);
  EXPECT_EQ(out[1].hue, 45);
  EXPECT_EQ(out[1].value, 0);
}

TEST(NearestColor, FirstOfEquallyNearWins) {
  std::vector<TovColor> palette(10, TovColor{200, 0, 0});
  palette[3] = palette[7] = {10, 10, 10};
  EXPECT_EQ(TovNearestColor({10, 10, 10}, palette.data(), 10), 3);
  // A zero or negative count gives index 0, so the result alone does not tell that nothing was
  // searched.
  EXPECT_EQ(TovNearestColor({10, 10, 10}, palette.data(), 0), 0);
  EXPECT_EQ(TovNearestColor({10, 10, 10}, palette.data(), -4), 0);
  palette[1] = {12, 10, 10};
  palette[2] = {10, 8, 10};  // the same distance as entry 1: the earlier wins
  // Both entries lie at squared distance 1 + 1 = 2.
  EXPECT_EQ(TovNearestColor({11, 9, 10}, palette.data(), 3), 1);

  // Against a brute-force search on random colours.
  std::mt19937 gen(5);
  TovColor random[256];
  for (auto& c : random) c = {static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen())};
  for (int k = 0; k < 500; ++k) {
    const TovColor c{static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen())};
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const int d = (random[i].red - c.red) * (random[i].red - c.red) +
                    (random[i].green - c.green) * (random[i].green - c.green) +
                    (random[i].blue - c.blue) * (random[i].blue - c.blue);
      // Strict < keeps the first of equal distances, as the library must; <= would keep the last.
      if (d < bestD) bestD = d, best = i;
    }
    ASSERT_EQ(TovNearestColor(c, random, 256), best);
  }
}

TEST(InvertImage, ComplementsEveryRowByteWithProgressPerRow) {
  for (const auto& [bits, model] : {std::pair{1, TOV_MODEL_BW}, std::pair{4, TOV_MODEL_GRAY},
                                   std::pair{8, TOV_MODEL_GRAY}, std::pair{24, TOV_MODEL_TRUECOLOR}}) {
    TovImagePtr image = RandomImage(13, 5, bits, 3, model);
    TovImagePtr before = Copy(image.get());
    ProgressLog log;
    ASSERT_EQ(TovInvertImage(log.get(), image.get()), TOV_OK);
    // 13 pixels leave padding at each of these depths, for instance 39 bytes padded to 40 at 24
    // bits.
    for (int y = 0; y < 5; ++y)
      for (int i = 0; i < image->rowBytes; ++i)  // padding included
        ASSERT_EQ(TovGetRowAddress(image.get(), y)[i], 255 - TovGetRowAddress(before.get(), y)[i]) << bits;
    EXPECT_TRUE(log.RowsThenEnd(5));
  }
}

TEST(InvertImage, PaletteImagesInvertThePaletteOnly) {
  TovImagePtr image = RandomImage(9, 4, 8, 21);
  const TovColor black{0, 0, 0};
  // Going through the setter keeps the grey table in step with the palette.
  TovSetPalette(image.get(), 0, 1, &black);
  TovImagePtr before = Copy(image.get());
  ProgressLog log;
  ASSERT_EQ(TovInvertImage(log.get(), image.get()), TOV_OK);
  EXPECT_TRUE(SamePixels(image.get(), before.get()));
  EXPECT_TRUE(SameColor(image->palette[0], {255, 255, 255}));
  EXPECT_EQ(image->grayTable[0], 254);
  for (int i = 0; i < 256; ++i) {
    const TovColor& c = before->palette[i];
    ASSERT_TRUE(SameColor(image->palette[i], {static_cast<uint8_t>(255 - c.blue), static_cast<uint8_t>(255 - c.green),
                                              static_cast<uint8_t>(255 - c.red)}));
  }
  EXPECT_TRUE(log.RowsThenEnd(256));
  // Inverting twice restores the palette, and the grey table with it, since that is derived from
  // the palette.
  ASSERT_EQ(TovInvertImage(nullptr, image.get()), TOV_OK);
  EXPECT_EQ(std::memcmp(image->palette, before->palette, sizeof image->palette), 0);
  EXPECT_EQ(std::memcmp(image->grayTable, before->grayTable, sizeof image->grayTable), 0);
}

TEST(InvertImage, CancelLeavesTheRowsDoneInverted) {
  TovImagePtr image = MakeGray(6, 5);
  Fill(image.get(), 10);
  ProgressLog log(2);
  EXPECT_EQ(TovInvertImage(log.get(), image.get()), TOV_ERR_CANCELLED);
  // The cancel at step 2 comes after that row is written: rows 0 and 1 read 255 - 10 = 245.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(At(image.get(), 3, y), y < 2 ? 245 : 10);
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls.back(), std::make_pair(0u, 0u));

  TovImagePtr palette = MakeImage(2, 2, 4, TOV_MODEL_PALETTE);
  ProgressLog paletteLog(3);
  EXPECT_EQ(TovInvertImage(paletteLog.get(), palette.get()), TOV_ERR_CANCELLED);
  // Entry 2 is already inverted when step 3 is reported; entry 3 is still black.
  EXPECT_TRUE(SameColor(palette->palette[2], {255, 255, 255}));
  EXPECT_TRUE(SameColor(palette->palette[3], {0, 0, 0}));
}

}  // namespace
