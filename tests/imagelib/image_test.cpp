/*
 * Tests the image record and the calls that create, read, change, copy and free it, then progress
 * reporting. The images come from one maker with fixed resolutions and are held by smart pointers.
 * Together the tests pin the layout other operations build on: rows padded to 4 bytes, packed
 * pixels starting at the high bits, colours stored blue, green, red, and a grey table updated
 * whenever palette entries are set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "image_ptr.h"
#include "tov/image.h"

namespace {

// The two resolutions differ, so a mix-up of x and y can be noticed.
constexpr ImageMaker Make{2834, 2835};

TEST(ImageRecord, SizesFollowTheRowFormula) {
  // Row bytes are the pixel bits rounded up to a multiple of 32: 33 pixels at 1 bit take 8 bytes,
  // and 3 pixels at 24 bits make 72 bits, so 12 bytes.
  struct Case { int w, h, bits, model, rowBytes; } cases[] = {
      {1, 1, 1, TOV_MODEL_BW, 4}, {3, 1, 24, TOV_MODEL_TRUECOLOR, 12}, {33, 2, 1, TOV_MODEL_BW, 8},
      {9, 3, 4, TOV_MODEL_PALETTE, 8}, {5, 7, 8, TOV_MODEL_GRAY, 8}};
  for (const auto& c : cases) {
    auto img = Make(c.w, c.h, c.bits, c.model);
    EXPECT_EQ(img->rowBytes, c.rowBytes) << c.w << "x" << c.bits;
    EXPECT_EQ(img->pixelBytes, c.rowBytes * c.h);
    EXPECT_EQ(img->totalSize, 3132 + c.rowBytes * c.h);
    EXPECT_EQ(img->mask, nullptr);
    // The OR is 0 only when all three fields are 0.
    EXPECT_EQ(img->compression | img->saveOption | img->formatId, 0);
  }
  EXPECT_EQ(Make(1, 1, 1, TOV_MODEL_BW)->totalSize, 3136);
}

TEST(ImageRecord, CreateRefusesBadArgumentsBeforeAllocating) {
  // Besides bad sizes, depths and models, two entries pair a valid depth with a model that does
  // not suit it. The last three concern overflow: 100000 x 100000 bytes and 30000 x 30000 x 3 =
  // 2700000000 bytes are past a signed 32-bit count, and rounding a row of 2147483647 bits up to
  // 32 passes it on the way.
  struct Case { int w, h, bits, model; } cases[] = {
      {0, 1, 8, 2}, {1, -1, 8, 2}, {1, 1, 2, 2}, {1, 1, 32, 4}, {1, 1, 8, 0}, {1, 1, 8, 5},
      {1, 1, 8, TOV_MODEL_TRUECOLOR}, {1, 1, 24, TOV_MODEL_GRAY},
      {100000, 100000, 8, 2}, {30000, 30000, 24, 4}, {2147483647, 1, 1, 1}};
  for (const auto& c : cases) {
    TovImage* img = reinterpret_cast<TovImage*>(1);
    EXPECT_EQ(TovCreateImage(&img, c.w, c.h, c.bits, 0, 0, c.model), TOV_ERR_INVALID) << c.w << " " << c.bits;
    EXPECT_EQ(img, nullptr);
  }
}

TEST(ImageRecord, NewImagesGetRampsAndGrayTables) {
  auto gray = Make(2, 2, 4, TOV_MODEL_GRAY);
  auto pal = Make(2, 2, 4, TOV_MODEL_PALETTE);
  for (int i = 0; i < 16; ++i) {
    // Steps of 17 spread sixteen levels over a byte: 15 * 17 = 255. A palette image starts with
    // black colours while its grey table already holds the ramp, so the two disagree until entries
    // are set.
    EXPECT_EQ(gray->palette[i].red, i * 17);
    EXPECT_EQ(gray->palette[i].green, i * 17);
    EXPECT_EQ(gray->palette[i].blue, i * 17);
    EXPECT_EQ(gray->grayTable[i], i * 17);
    EXPECT_EQ(pal->palette[i].red | pal->palette[i].green | pal->palette[i].blue, 0);
    EXPECT_EQ(pal->grayTable[i], i * 17);
  }
  auto bw = Make(1, 1, 1, TOV_MODEL_BW);
  EXPECT_EQ(bw->palette[1].red, 255);
  EXPECT_EQ(bw->grayTable[0], 0);
}

TEST(ImageRecord, PaletteRangesAndGrayTable) {
  auto pal = Make(2, 2, 4, TOV_MODEL_PALETTE);
  std::vector<TovColor> colors(16, TovColor{255, 255, 255});
  // 10 + 7 runs one past the 16 entries, while 10 + 6 below just fits. A refused range is not
  // written in part, as the 0 still at entry 10 shows.
  EXPECT_EQ(TovSetPalette(pal.get(), 10, 7, colors.data()), TOV_ERR_INVALID);
  EXPECT_EQ(TovSetPalette(pal.get(), -1, 2, colors.data()), TOV_ERR_INVALID);
  EXPECT_EQ(pal->palette[10].red, 0);
  EXPECT_EQ(TovSetPalette(pal.get(), 10, 6, colors.data()), TOV_OK);
  // The three weights add up to 255, not 256, so white gives 255 * 255 >> 8 = 254.
  EXPECT_EQ(pal->grayTable[10], 254);
  TovColor c{10, 20, 30};  // blue, green, red
  EXPECT_EQ(TovSetPalette(pal.get(), 3, 1, &c), TOV_OK);
  // 3000 + 2280 + 290 = 5570, and 5570 >> 8 = 21.
  EXPECT_EQ(pal->grayTable[3], (20 * 150 + 30 * 76 + 10 * 29) >> 8);
  TovColor out[2];
  EXPECT_EQ(TovGetPalette(pal.get(), 15, 2, out), TOV_ERR_INVALID);
  EXPECT_EQ(TovGetPalette(pal.get(), 3, 1, out), TOV_OK);
  EXPECT_EQ(out[0].red, 30);

  auto gray = Make(2, 2, 8, TOV_MODEL_GRAY);
  // A grey image refuses new colours, which would break its ramp. A true-colour image refuses both
  // setting and reading.
  EXPECT_EQ(TovSetPalette(gray.get(), 0, 1, &c), TOV_ERR_INVALID);
  auto rgb = Make(2, 2, 24, TOV_MODEL_TRUECOLOR);
  EXPECT_EQ(TovSetPalette(rgb.get(), 0, 1, &c), TOV_ERR_INVALID);
  EXPECT_EQ(TovGetPalette(rgb.get(), 0, 1, out), TOV_ERR_INVALID);
}

TEST(ImageRecord, AttributesReadAndWriteTheirFields) {
  auto img = Make(7, 5, 8, TOV_MODEL_PALETTE);
  int32_t v = 0;
  // These codes can be read, as the table further down shows, but not set. Codes 0 and 12 lie
  // outside the range.
  for (int code : {3, 4, 5, 6, 11}) EXPECT_EQ(TovSetAttr(img.get(), code, 99), TOV_ERR_INVALID) << code;
  EXPECT_EQ(TovSetAttr(img.get(), 0, 1), TOV_ERR_INVALID);
  EXPECT_EQ(TovSetAttr(img.get(), 12, 1), TOV_ERR_INVALID);
  EXPECT_EQ(img->width, 7);
  const int settable[] = {1, 2, 8, 9, 10};
  // A different value for each code exposes two codes that share a field.
  for (int code : settable) EXPECT_EQ(TovSetAttr(img.get(), code, 1000 + code), TOV_OK);
  for (int code : settable) {
    EXPECT_EQ(TovQueryAttr(img.get(), code, &v), TOV_OK);
    EXPECT_EQ(v, 1000 + code);
  }
  // The model must suit the depth: the operations pick their pixel stride by it.
  EXPECT_EQ(TovSetAttr(img.get(), TOV_ATTR_MODEL, TOV_MODEL_TRUECOLOR), TOV_ERR_INVALID);
  EXPECT_EQ(TovSetAttr(img.get(), TOV_ATTR_MODEL, TOV_MODEL_GRAY), TOV_OK);
  v = -7;
  EXPECT_EQ(TovQueryAttr(img.get(), 12, &v), TOV_ERR_INVALID);
  // A refused query leaves the caller's variable as it was.
  EXPECT_EQ(v, -7);
  // Code 7 reads back the grey model set just above. Code 11 is the fixed part plus five rows of 8
  // bytes.
  struct { int code, value; } fixed[] = {{3, 7}, {4, 5}, {5, 8}, {6, 8}, {7, 2}, {11, 3132 + 40}};
  for (auto f : fixed) {
    EXPECT_EQ(TovQueryAttr(img.get(), f.code, &v), TOV_OK);
    EXPECT_EQ(v, f.value) << f.code;
  }
  TovImageInfo info;
  TovQueryImageInfo(img.get(), &info);
  EXPECT_EQ(info.bitCount, 8);
  EXPECT_EQ(info.rowBytes, 8);
  EXPECT_EQ(info.xResolution, 1001);
  EXPECT_EQ(info.pixelBytes, 40);
}

TEST(ImageRecord, MemSizeCountsTheMask) {
  auto img = Make(4, 4, 24, TOV_MODEL_TRUECOLOR);
  // release() hands the mask over to the image record; a smart pointer kept beside it would make
  // two owners.
  img->mask = Make(4, 4, 8, TOV_MODEL_GRAY).release();
  int32_t v = 0;
  TovQueryAttr(img.get(), TOV_ATTR_MEMSIZE, &v);
  EXPECT_EQ(v, img->totalSize + img->mask->totalSize);
}

TEST(ImageRecord, RowAddressesClamp) {
  auto img = Make(3, 4, 8, TOV_MODEL_GRAY);
  // A row out of range gives the nearest edge row, not null, so a caller cannot tell from the
  // address that its row was wrong.
  EXPECT_EQ(TovGetRowAddress(img.get(), -5), TovGetRowAddress(img.get(), 0));
  EXPECT_EQ(TovGetRowAddress(img.get(), 7), TovGetRowAddress(img.get(), 3));
  EXPECT_EQ(TovGetRowAddress(img.get(), 1) - TovGetRowAddress(img.get(), 0), 4);
}

TEST(ImageRecord, PixelsAtEveryDepth) {
  auto img4 = Make(3, 1, 4, TOV_MODEL_PALETTE);
  TovSetPixel(img4.get(), 0, 0, 5, {});
  TovSetPixel(img4.get(), 1, 0, 9, {});
  // Byte 0 goes from 0x59 to 0x29: 0x12 is cut to 2, and the 9 next to it stays.
  EXPECT_EQ(TovSetPixel(img4.get(), 0, 0, 0x12, {}), TOV_OK);  // low nibble only
  EXPECT_EQ(TovGetRowAddress(img4.get(), 0)[0], 0x29);

  auto img1 = Make(10, 1, 1, TOV_MODEL_BW);
  // Any nonzero index sets the bit. Pixel 9 is the second bit of byte 1, hence 0x40 below.
  TovSetPixel(img1.get(), 0, 0, 7, {});
  TovSetPixel(img1.get(), 9, 0, 1, {});
  EXPECT_EQ(TovGetRowAddress(img1.get(), 0)[0], 0x80);
  EXPECT_EQ(TovGetRowAddress(img1.get(), 0)[1], 0x40);
  TovSetPixel(img1.get(), 0, 0, 0, {});
  EXPECT_EQ(TovGetRowAddress(img1.get(), 0)[0], 0);

  int32_t index = 0;
  TovColor c{};
  EXPECT_EQ(TovGetPixel(img1.get(), 9, 0, &index, &c), TOV_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(c.red, 255);

  auto rgb = Make(2, 2, 24, TOV_MODEL_TRUECOLOR);
  EXPECT_EQ(TovSetPixel(rgb.get(), 1, 1, 0, {1, 2, 3}), TOV_OK);
  EXPECT_EQ(TovGetPixel(rgb.get(), 1, 1, &index, &c), TOV_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(c.blue, 1);
  EXPECT_EQ(c.red, 3);
  index = 5;
  EXPECT_EQ(TovGetPixel(rgb.get(), 2, 0, &index, &c), TOV_ERR_OUTSIDE);
  // A refused pixel read does write, unlike a refused attribute query: the index changes from 5 to
  // -1.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(TovSetPixel(rgb.get(), 0, -1, 0, {}), TOV_ERR_OUTSIDE);
}

TEST(ImageRecord, RowsOutInEveryMode) {
  auto rgb = Make(2, 1, 24, TOV_MODEL_TRUECOLOR);
  TovSetPixel(rgb.get(), 0, 0, 0, {255, 255, 255});
  TovSetPixel(rgb.get(), 1, 0, 0, {0, 0, 255});
  uint8_t row[16] = {};
  EXPECT_EQ(TovGetRows(rgb.get(), 0, 1, row, TOV_ROWS_GRAY), TOV_OK);
  EXPECT_EQ(row[0], 255);
  // With green and blue at 0, the red table alone decides the grey.
  EXPECT_EQ(row[1], (TovLumRed[255]) >> 8);
  EXPECT_EQ(TovGetRows(rgb.get(), 0, 1, row, 3), TOV_ERR_INVALID);

  auto pal = Make(3, 1, 4, TOV_MODEL_PALETTE);
  TovColor c{10, 20, 30};
  TovSetPalette(pal.get(), 2, 1, &c);
  TovSetPixel(pal.get(), 1, 0, 2, {});
  EXPECT_EQ(TovGetRows(pal.get(), 0, 1, row, TOV_ROWS_COLOR), TOV_OK);
  // Pixel 1 starts at byte 3, blue first, because colour output takes three bytes a pixel at any
  // source depth tested here.
  EXPECT_EQ(row[3], 10);
  EXPECT_EQ(row[4], 20);
  EXPECT_EQ(row[5], 30);
  EXPECT_EQ(TovGetRows(pal.get(), 0, 1, row, TOV_ROWS_GRAY), TOV_OK);
  EXPECT_EQ(row[1], pal->grayTable[2]);

  // A 4-bit grey image reads its palette's red byte; an 8-bit grey one its index.
  auto g4 = Make(1, 1, 4, TOV_MODEL_GRAY);
  TovSetPixel(g4.get(), 0, 0, 3, {});
  TovGetRows(g4.get(), 0, 1, row, TOV_ROWS_GRAY);
  EXPECT_EQ(row[0], 51);

  // Several colour rows of an 8-bit image must not overlap (each is longer than rowBytes).
  auto g8 = Make(4, 2, 8, TOV_MODEL_PALETTE);
  TovColor red{0, 0, 200}, blue{200, 0, 0};
  TovSetPalette(g8.get(), 1, 1, &red);
  TovSetPalette(g8.get(), 2, 1, &blue);
  std::fill_n(TovGetRowAddress(g8.get(), 0), 4, 1);
  std::fill_n(TovGetRowAddress(g8.get(), 1), 4, 2);
  // Each colour row takes 4 * 3 = 12 bytes, against 4 bytes in the image itself.
  std::vector<uint8_t> rows(2 * 12);
  TovGetRows(g8.get(), 0, 2, rows.data(), TOV_ROWS_COLOR);
  EXPECT_EQ(rows[11], 200);  // last red of row 0
  EXPECT_EQ(rows[12], 200);  // first blue of row 1

  std::vector<uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(TovPutRows(g8.get(), 0, 2, raw.data()), TOV_OK);
  // Raw rows follow each other at 4 bytes each, so the eighth byte lands in row 1, column 3.
  EXPECT_EQ(TovGetRowAddress(g8.get(), 1)[3], 8);
}

TEST(ImageRecord, CopyTakesPixelsAndPaletteButNotFormatOrMask) {
  auto src = Make(5, 3, 8, TOV_MODEL_PALETTE);
  TovColor c{1, 2, 3};
  TovSetPalette(src.get(), 200, 1, &c);
  TovSetPixel(src.get(), 4, 2, 200, {});
  TovSetAttr(src.get(), TOV_ATTR_FORMAT, 6);
  TovSetAttr(src.get(), TOV_ATTR_COMPRESSION, 256);
  src->mask = Make(5, 3, 8, TOV_MODEL_GRAY).release();
  TovImage* copy = nullptr;
  ASSERT_EQ(TovCopyImage(src.get(), &copy), TOV_OK);
  TovImagePtr hold(copy);
  EXPECT_EQ(copy->formatId, 0);
  EXPECT_EQ(copy->compression, 0);
  // Copying the mask pointer would leave two records holding the same mask.
  EXPECT_EQ(copy->mask, nullptr);
  EXPECT_EQ(copy->xResolution, 2834);
  EXPECT_EQ(copy->palette[200].red, 3);
  EXPECT_EQ(copy->grayTable[200], src->grayTable[200]);
  EXPECT_EQ(TovGetRowAddress(copy, 2)[4], 200);
}

TEST(Memory, FreeingNoneIsReportedAndIgnored) {
  // Fetching the captured text also ends the capture, so the two calls have to stay between these
  // lines.
  testing::internal::CaptureStdout();
  _freemem(nullptr);
  _freemem(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "_freemem() : null pointer passed !\n_freemem() : null pointer passed !\n");
  EXPECT_EQ(TovDeleteImage(nullptr), 0);
}

TEST(Progress, ReportsAndEnds) {
  struct Seen { std::vector<std::pair<uint32_t, uint32_t>> calls; };
  Seen seen;
  TovProgress p{};
  p.userData = &seen;
  p.callback = [](TovProgress* r) {
    static_cast<Seen*>(r->userData)->calls.emplace_back(r->done, r->total);
    // Asks to cancel at the second report; the nonzero answer comes back through
    // TovReportProgress.
    return r->done == 2 ? 1 : 0;
  };
  EXPECT_EQ(TovReportProgress(&p, 1, 3), 0);
  EXPECT_NE(TovReportProgress(&p, 2, 3), 0);
  TovEndProgress(&p);
  ASSERT_EQ(seen.calls.size(), 3u);
  // The end reaches the same callback as a report of 0 out of 0.
  EXPECT_EQ(seen.calls[2], std::make_pair(0u, 0u));
  // With no progress record there is nothing that could cancel, so the answer is 0.
  EXPECT_EQ(TovReportProgress(nullptr, 1, 1), 0);
}

}  // namespace
