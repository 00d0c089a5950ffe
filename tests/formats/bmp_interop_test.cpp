// Bitmaps crossing between the module and the independent tools: what the module writes is read
// back pixel for pixel by netpbm and ImageMagick, and what they write is read by the module.
#include <cstring>

#include "fmt/format.h"
#include "bmp_tools.h"
#include "harness.h"

namespace {

using namespace fmt_test;

const BoundModule& Bmp() {
  static const BoundModule module("ORVFBMP.so");
  return module;
}

// A picture of at most `colours` distinct colours in bands and speckles (so run-length writers
// use both run kinds), or a smooth true-colour picture when colours is 0.
Rgb Picture(int width, int height, int colours) {
  Rgb p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * width + x) * 3];
      if (colours == 0) {
        px[0] = static_cast<uint8_t>(x * 7);
        px[1] = static_cast<uint8_t>(y * 11);
        px[2] = static_cast<uint8_t>((x + y) * 3);
        continue;
      }
      const int i = (x % 7 == 3 ? x * y : y / 2 + (x > width / 2)) % colours;
      px[0] = static_cast<uint8_t>(i * 255 / std::max(1, colours - 1));
      px[1] = static_cast<uint8_t>(i * 97 % 256);
      px[2] = static_cast<uint8_t>(255 - i * 41 % 256);
    }
  return p;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// An image of the given depth and model filled with a pattern that reaches every palette entry.
ImagePtr MakeImage(int width, int height, int bits, int32_t model) {
  TovImage* raw = nullptr;
  EXPECT_EQ(TovCreateImage(&raw, width, height, bits, 2835, 1417, model), 0);
  ImagePtr image(raw);
  if (bits <= 8 && model != TOV_MODEL_GRAY && model != TOV_MODEL_BW) {
    TovColor colors[256];
    for (int i = 0; i < 256; ++i)
      colors[i] = {static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 71)};
    TovSetPalette(raw, 0, 1 << bits, colors);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = x * 5 + y * 3;
      const TovColor c{static_cast<uint8_t>(v), static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 17)};
      TovSetPixel(raw, x, y, bits == 24 ? 0 : v % (1 << bits), c);
    }
  return image;
}

TEST(BmpInteropTest, SavedFilesReadBackByBothTools) {
  struct Case {
    int bits;
    int32_t model;
    int width, height;
  };
  const Case cases[] = {
      {1, TOV_MODEL_BW, 37, 23},      {1, TOV_MODEL_PALETTE, 9, 4}, {4, TOV_MODEL_PALETTE, 33, 17},
      {4, TOV_MODEL_GRAY, 5, 3},      {8, TOV_MODEL_PALETTE, 31, 9}, {8, TOV_MODEL_GRAY, 255, 2},
      {24, TOV_MODEL_TRUECOLOR, 35, 13},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, model " << c.model);
    const ImagePtr image = MakeImage(c.width, c.height, c.bits, c.model);
    const fs::path file = dir / "saved.bmp";
    ASSERT_EQ(Bmp().SaveFile(image.get(), file), 0);
    const Rgb want = ImageToRgb(image.get());
    EXPECT_TRUE(Netpbm(file) == want);
    EXPECT_TRUE(Magick(file) == want);  // also needs ImageMagick's exit status 0

    // The header of a Windows 3 bitmap with a full palette.
    const std::vector<uint8_t> bytes = ReadFile(file);
    const uint32_t palette = c.bits <= 8 ? 4u << c.bits : 0;
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    EXPECT_EQ(Le32(bytes, 10), 54 + palette);
    EXPECT_EQ(Le32(bytes, 14), 40u);
    EXPECT_EQ(bytes.size(), 54 + palette + static_cast<size_t>(image->pixelBytes));
    EXPECT_EQ(Le32(bytes, 38), 2835u);
    EXPECT_EQ(Le32(bytes, 42), 1417u);

    // And the module reads its own file back unchanged.
    TovImage* back = nullptr;
    ASSERT_EQ(Bmp().LoadFile(file, &back), 0);
    ImagePtr owner(back);
    EXPECT_EQ(back->model, c.model);
    EXPECT_EQ(back->bitCount, c.bits);
    EXPECT_EQ(0, std::memcmp(TovGetRowAddress(back, 0), TovGetRowAddress(image.get(), 0), image->pixelBytes));
  }
}

TEST(BmpInteropTest, SavedFourBitHeaderHasOffset118) {
  const ImagePtr image = MakeImage(3, 2, 4, TOV_MODEL_PALETTE);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(Bmp().SaveBytes(image.get(), bytes), 0);
  ASSERT_EQ(bytes.size(), 118u + 8);
  EXPECT_EQ(Le32(bytes, 10), 118u);
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);   // planes
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 4);   // bits
  EXPECT_EQ(Le32(bytes, 30), 0u);             // uncompressed
  EXPECT_EQ(bytes[54 + 4 * 15 + 3], 0);       // each entry ends in a zero byte
}

TEST(BmpInteropTest, WriteFailureIsReported) {
  const ImagePtr image = MakeImage(600, 600, 24, TOV_MODEL_TRUECOLOR);
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Bmp().desc().save(nullptr, image.get(), full), FMT_ERR_WRITE);
  std::fclose(full);
}

// Files written by netpbm and ImageMagick, each compared with the picture they were made from.
TEST(BmpInteropTest, ToolFilesReadPixelIdentical) {
  struct Case {
    const char* what;
    int colours;  // of the source picture; 0: true colour
    std::string command;  // %s: source PPM, %d: output bitmap
  };
  const std::string magick = kMagick;
  const Case cases[] = {
      {"ppmtobmp windows 1", 2, "ppmtobmp -windows -bpp 1 %s > %d"},
      {"ppmtobmp windows 4", 16, "ppmtobmp -windows -bpp 4 %s > %d"},
      {"ppmtobmp windows 8", 200, "ppmtobmp -windows -bpp 8 %s > %d"},
      {"ppmtobmp windows 24", 0, "ppmtobmp -windows -bpp 24 %s > %d"},
      {"ppmtobmp os2 1", 2, "ppmtobmp -os2 -bpp 1 %s > %d"},
      {"ppmtobmp os2 4", 16, "ppmtobmp -os2 -bpp 4 %s > %d"},
      {"ppmtobmp os2 8", 200, "ppmtobmp -os2 -bpp 8 %s > %d"},
      {"ppmtobmp os2 24", 0, "ppmtobmp -os2 -bpp 24 %s > %d"},
      {"ImageMagick BMP3", 0, magick + " %s -compress none bmp3:%d"},
      {"ImageMagick BMP3 palette", 60, magick + " %s -type palette -compress none bmp3:%d"},
      {"ImageMagick BMP2", 0, magick + " %s bmp2:%d"},
      {"ImageMagick BMP2 palette", 60, magick + " %s -type palette bmp2:%d"},
      {"ImageMagick RLE8", 60, magick + " %s -type palette -compress RLE bmp3:%d"},
      {"ImageMagick RLE8 wide runs", 3, magick + " %s -type palette -compress RLE bmp3:%d"},
      {"ImageMagick BMP (version 5 header)", 0, magick + " %s bmp:%d"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int width : {1, 2, 3, 37, 300}) {
      SCOPED_TRACE(testing::Message() << "width " << width);
      const Rgb source = Picture(width, 19, c.colours);
      WritePpm(dir / "source.ppm", source);
      std::string command = c.command;
      command.replace(command.find("%s"), 2, Quote(dir / "source.ppm"));
      command.replace(command.find("%d"), 2, Quote(dir / "tool.bmp"));
      ASSERT_TRUE(fmt_test::Run(command + " 2>/dev/null")) << command;
      TovImage* image = nullptr;
      ASSERT_EQ(Bmp().LoadFile(dir / "tool.bmp", &image), 0);
      ImagePtr owner(image);
      EXPECT_TRUE(ImageToRgb(image) == source);
    }
  }
}

}  // namespace
