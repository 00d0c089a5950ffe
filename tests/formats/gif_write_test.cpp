// The GIF writer: its files read by giftopnm and ImageMagick, their header, a cancelled save and
// a failing stream.
#include <cstdio>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "gif_fixture.h"
#include "harness.h"
#include "indexed_image.h"

namespace {

using namespace fmt_test;
namespace gf = gif_fixture;

// Binds the module on the first call and hands the same one to each test here. If the binding
// throws, the static stays uninitialised, so the next call tries again.
const BoundModule& Gif() {
  static BoundModule module("ORVFGIF.so");
  return module;
}

// Filled by position, so field order matters to the tables below. Indices run from 0 to colours -
// 1, so colours must not exceed 1 << bits.
struct Picture {
  const char* name;
  int width, height, bits, model, colours;
  int kind;  // 0 mixed, 1 flat (one colour: the longest strings), 2 noise (table clears)
};

// Builds the image and hands back its colour table through the second parameter. The starting
// value passed to gf::Picture comes from the size alone, so a given size repeats the same content.
ImagePtr Make(const Picture& p, std::vector<gf::Rgb3>& table) {
  table = p.model == TOV_MODEL_BW ? std::vector<gf::Rgb3>{{0, 0, 0}, {255, 255, 255}} : gf::Table(1u << p.bits);
  std::vector<uint8_t> idx = gf::Picture(p.width, p.height, p.colours, static_cast<uint32_t>(p.width * 7 + p.height));
  if (p.kind == 1) idx.assign(idx.size(), static_cast<uint8_t>(p.colours - 1));
  if (p.kind == 2) {
    uint32_t s = 77;
    // The top byte of each 32-bit state is used because the low bits of such a generator repeat
    // after short cycles. The modulo keeps the index inside the table, and the fixed start of 77
    // makes each run identical.
    for (auto& v : idx) v = static_cast<uint8_t>(((s = s * 1664525u + 1013904223u) >> 24) % p.colours);
  }
  return MakeIndexedImage(p.width, p.height, p.bits, p.model, idx, p.model == TOV_MODEL_GRAY ? std::vector<gf::Rgb3>{} : table);
}

TEST(GifWrite, ToolsReadOurFilesPixelForPixel) {
  const Picture pictures[] = {
      {"black and white", 61, 37, 1, TOV_MODEL_BW, 2, 0},
      {"1-bit, one pixel", 1, 1, 1, TOV_MODEL_BW, 2, 0},
      {"4-bit palette, odd width", 63, 29, 4, TOV_MODEL_PALETTE, 16, 0},
      {"4-bit palette, a column", 1, 40, 4, TOV_MODEL_PALETTE, 16, 2},
      {"8-bit palette", 200, 150, 8, TOV_MODEL_PALETTE, 256, 0},
      {"8-bit palette, noise (many table clears)", 300, 200, 8, TOV_MODEL_PALETTE, 256, 2},
      {"8-bit palette, a row", 3000, 1, 8, TOV_MODEL_PALETTE, 256, 2},
      {"8-bit palette, one colour", 640, 480, 8, TOV_MODEL_PALETTE, 256, 1},
      {"8-bit grey", 77, 51, 8, TOV_MODEL_GRAY, 256, 0},
      {"4-bit grey", 20, 9, 4, TOV_MODEL_GRAY, 16, 0},
  };
  TempDir dir;
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    std::vector<gf::Rgb3> table;
    ImagePtr image = Make(p, table);
    ASSERT_NE(image, nullptr);
    // Taken from the image in memory, so both tools and our own loader are held to the same
    // pixels.
    const Rgb expected = ImageToRgb(image.get());
    const auto path = dir / "ours.gif";
    ASSERT_EQ(Gif().SaveFile(image.get(), path), 0);

    Rgb netpbm, magick;
    ASSERT_TRUE(ToolToRgb("giftopnm " + path.string() + " 2>/dev/null", netpbm));
    EXPECT_EQ(netpbm, expected);
    ASSERT_TRUE(ToolToRgb(std::string(kMagick) + " " + path.string() + " ppm:- 2>/dev/null", magick));
    EXPECT_EQ(magick, expected);

    TovImage* back = nullptr;
    ASSERT_EQ(Gif().LoadFile(path, &back), 0);
    // Takes ownership of the raw pointer, so the image is freed even when a later check fails.
    ImagePtr keep(back);
    EXPECT_EQ(ImageToRgb(back), expected);
    EXPECT_EQ(back->bitCount, p.bits);
  }
}

// The flags byte holds the table flag, the colour depth less one and the table size exponent less
// one: 4 bits give 0x80 + 0x30 + 0x03 = 0xB3. The minimum code size equals the depth except for 1
// bit, where GIF requires 2.
TEST(GifWrite, HeaderFollowsTheDepth) {
  struct Case {
    int bits, model;
    uint8_t flags;
    int minCodeSize;
  };
  for (const Case& c : {Case{1, TOV_MODEL_BW, 0x80, 2}, Case{4, TOV_MODEL_PALETTE, 0xB3, 4},
                        Case{8, TOV_MODEL_PALETTE, 0xF7, 8}}) {
    SCOPED_TRACE(c.bits);
    const auto table = c.bits == 1 ? std::vector<gf::Rgb3>{{0, 0, 0}, {255, 255, 255}} : gf::Table(1u << c.bits);
    // Width 300 is 0x012C, so its two bytes differ and a swapped byte order would show. Index 1
    // exists even in the two-colour table.
    ImagePtr image = MakeIndexedImage(300, 2, c.bits, c.model, std::vector<uint8_t>(600, 1), table);
    std::vector<uint8_t> f;
    ASSERT_EQ(Gif().SaveBytes(image.get(), f), 0);
    const size_t entries = size_t{1} << c.bits;
    const std::vector<uint8_t> screen = {'G', 'I', 'F', '8', '7', 'a', 0x2C, 0x01, 0x02, 0x00, c.flags, 0, 0};
    // Must be an assertion that stops the test, since the iterators below reach this far: 13 bytes
    // of screen header, the table, then 11 of image descriptor and code size. For 4 bits that is
    // 13 + 48 + 11 = 72.
    ASSERT_GT(f.size(), 13 + 3 * entries + 11);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 13), screen);
    for (size_t i = 0; i < entries; ++i)
      EXPECT_EQ(std::vector<uint8_t>(f.begin() + 13 + 3 * i, f.begin() + 16 + 3 * i),
                std::vector<uint8_t>(table[i].begin(), table[i].end()));
    const size_t d = 13 + 3 * entries;
    // The first 0x2C is the image separator; the second is the low byte of the width.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + d, f.begin() + d + 11),
              (std::vector<uint8_t>{0x2C, 0, 0, 0, 0, 0x2C, 0x01, 0x02, 0x00, 0, static_cast<uint8_t>(c.minCodeSize)}));
    // An empty block ends the image data, and the trailer byte follows it.
    EXPECT_EQ(f[f.size() - 2], 0x00);
    EXPECT_EQ(f.back(), 0x3B);
  }
}

// True colour, and sizes the 16-bit fields cannot hold, are refused before anything is written.
TEST(GifWrite, ImagesTheFormatCannotHoldAreRefused) {
  // Each size is just one dimension past 65535, so width and height are checked separately.
  for (auto [width, height, bits, model] : {std::tuple{4, 4, 24, TOV_MODEL_TRUECOLOR}, {65536, 2, 8, TOV_MODEL_PALETTE},
                                            {3, 70000, 1, TOV_MODEL_BW}}) {
    TovImage* raw = nullptr;
    ASSERT_EQ(TovCreateImage(&raw, width, height, bits, 0, 0, model), 0);
    ImagePtr image(raw);
    std::vector<uint8_t> f;
    EXPECT_EQ(Gif().SaveBytes(raw, f), FMT_ERR_VARIANT) << width << "x" << height;
    EXPECT_TRUE(f.empty());
  }
}

TEST(GifWrite, ReportsEachRowAndEndsTheFileEvenWhenCancelled) {
  std::vector<gf::Rgb3> table;
  ImagePtr image = Make({"", 50, 40, 8, TOV_MODEL_PALETTE, 256, 0}, table);
  Recorder all;
  TovProgress progress{Recorder::Callback, 0, &all, 0, 0};
  std::vector<uint8_t> f;
  ASSERT_EQ(Gif().SaveBytes(image.get(), f, &progress), 0);
  // Forty rows plus the closing 0 of 0.
  ASSERT_EQ(all.calls.size(), 41u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(all.calls[i], std::pair(i + 1, 40u));
  EXPECT_EQ(all.calls.back(), std::pair(0u, 0u));

  // Cancelled after 5 rows: a well-formed file that holds those rows.
  Recorder stop;
  // Recorder counts calls, so the fifth row's report answers nonzero. The closing 0 of 0 still
  // arrives, which makes six calls.
  stop.cancelAt = 5;
  progress.userData = &stop;
  TempDir dir;
  const auto path = dir / "cancelled.gif";
  ASSERT_EQ(Gif().SaveFile(image.get(), path, &progress), TOV_ERR_CANCELLED);
  EXPECT_EQ(stop.calls.size(), 6u);
  f = ReadFile(path);
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[f.size() - 2], 0x00);
  EXPECT_EQ(f.back(), 0x3B);
  TovImage* back = nullptr;
  ASSERT_EQ(Gif().LoadFile(path, &back), 0);
  ImagePtr keep(back);
  const Rgb full = ImageToRgb(image.get()), got = ImageToRgb(back);
  const size_t rowBytes = 50 * 3;
  // Compares only the first 5 * 150 = 750 bytes; what the loader leaves in the other 35 rows is
  // not checked.
  EXPECT_TRUE(std::equal(full.pixels.begin(), full.pixels.begin() + 5 * rowBytes, got.pixels.begin()));
  // giftopnm finds the proper ending sequence and, told to repair, the rows.
  Rgb netpbm;
  ASSERT_TRUE(ToolToRgb("giftopnm -repair " + path.string() + " 2>/dev/null", netpbm));
  EXPECT_TRUE(std::equal(full.pixels.begin(), full.pixels.begin() + 5 * rowBytes, netpbm.pixels.begin()));
}

TEST(GifWrite, AFailingStreamIsReported) {
  std::vector<gf::Rgb3> table;
  ImagePtr image = Make({"", 200, 100, 8, TOV_MODEL_PALETTE, 256, 2}, table);
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without buffering, a write fails during the save itself. With it, the error could surface only
  // at fclose, after the status was returned.
  std::setvbuf(full, nullptr, _IONBF, 0);
  testing::internal::CaptureStdout();
  const int rc = Gif().desc().save(nullptr, image.get(), full);
  const std::string out = testing::internal::GetCapturedStdout();
  std::fclose(full);
  EXPECT_EQ(rc, FMT_ERR_WRITE);
  EXPECT_NE(out.find("Output file write error\n"), std::string::npos);
}

}  // namespace
