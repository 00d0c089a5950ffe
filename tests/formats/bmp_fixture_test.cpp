// The bitmap reader on hand-made files: the variants no tool writes (RLE4, RLE24, bitmap arrays,
// OS/2 2.x headers, deltas), palettes and models, and every way a header or its data can fail.
#include <array>
#include <climits>
#include <cstring>
#include <functional>

#include "bmp_fixtures.h"
#include "fmt/format.h"
#include "harness.h"

namespace {

using namespace fmt_test;
using bmp_fixture::Bgr;
using bmp_fixture::Spec;

const BoundModule& Bmp() {
  static const BoundModule module("ORVFBMP.so");
  return module;
}

struct Loaded {
  int status;
  ImagePtr image;
};
Loaded Load(const std::vector<uint8_t>& bytes) {
  TovImage* image = nullptr;
  const int status = Bmp().LoadBytes(bytes, &image);
  if (status != 0) {
    EXPECT_EQ(image, nullptr);
  }
  return {status, ImagePtr(image)};
}

// Pixel values top row first: palette indices, or blue, green, red for 24 bits.
std::vector<uint8_t> Values(const TovImage* image) {
  std::vector<uint8_t> out;
  for (int y = image->height - 1; y >= 0; --y)
    for (int x = 0; x < image->width; ++x) {
      int32_t index;
      TovColor c;
      TovGetPixel(image, x, y, &index, &c);
      if (image->bitCount == 24) {
        out.insert(out.end(), {c.blue, c.green, c.red});
      } else {
        out.push_back(static_cast<uint8_t>(index));
      }
    }
  return out;
}

std::vector<uint8_t> Pattern(int width, int height, int bits) {
  std::vector<uint8_t> v(static_cast<size_t>(width) * height * (bits == 24 ? 3 : 1));
  const int range = bits == 24 ? 256 : 1 << bits;
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t pixel = bits == 24 ? i / 3 : i;
    // Runs of repeats broken by speckles, so both run kinds appear.
    v[i] = static_cast<uint8_t>((pixel % 11 < 6 ? pixel / 9 : pixel * 7 + i % 3) % range);
  }
  return v;
}

std::vector<Bgr> Palette(int entries) {
  std::vector<Bgr> p(entries);
  for (int i = 0; i < entries; ++i)
    p[i] = {static_cast<uint8_t>(i * 31), static_cast<uint8_t>(200 - i), static_cast<uint8_t>(i * 7 + 3)};
  return p;
}

std::vector<Bgr> GreyRamp(int entries) {
  std::vector<Bgr> p(entries);
  for (int i = 0; i < entries; ++i) {
    const auto v = static_cast<uint8_t>(i * 255 / (entries - 1));
    p[i] = {v, v, v};
  }
  return p;
}

// A run-length file of the pattern, made by the fixture encoder.
Spec RleSpec(int width, int height, int bits) {
  Spec s;
  s.width = width;
  s.height = height;
  s.bitCount = static_cast<uint16_t>(bits);
  s.compression = bits == 8 ? 1 : bits == 4 ? 2 : 4;
  if (bits <= 8) s.palette = Palette(1 << bits);
  s.pixels = bmp_fixture::EncodeRle(Pattern(width, height, bits), width, height, bits);
  s.imageSize = static_cast<uint32_t>(s.pixels.size());
  return s;
}

// An uncompressed file of the pattern.
Spec RawSpec(int width, int height, int bits) {
  Spec s;
  s.width = width;
  s.height = height;
  s.bitCount = static_cast<uint16_t>(bits);
  if (bits <= 8) s.palette = Palette(1 << bits);
  s.pixels = bmp_fixture::PackRows(Pattern(width, height, bits), width, height, bits);
  return s;
}

bool ToolsAgree(const std::vector<uint8_t>& bytes, const TovImage* image, bool withNetpbm = true) {
  TempDir dir;
  WriteFile(dir / "f.bmp", bytes);
  const std::string file = "'" + (dir / "f.bmp").string() + "'";
  Rgb netpbm, magick;
  const bool magickOk = ToolToRgb(std::string(kMagick) + " " + file + " -depth 8 ppm:- 2>/dev/null", magick);
  EXPECT_TRUE(magickOk);
  bool ok = magickOk && magick == ImageToRgb(image);
  if (withNetpbm) {
    EXPECT_TRUE(ToolToRgb("bmptopnm " + file + " 2>/dev/null", netpbm));
    ok = ok && netpbm == ImageToRgb(image);
  }
  return ok;
}

TEST(BmpRleTest, Rle4AndRle8MatchTheirPixelsAndBothTools) {
  for (const int bits : {4, 8})
    for (const int width : {1, 2, 3, 13, 64, 301}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
      const std::vector<uint8_t> bytes = Build(RleSpec(width, 7, bits));
      const Loaded l = Load(bytes);
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(l.image->compression, static_cast<int32_t>(COMPRESSION_RLE));
      EXPECT_EQ(l.image->model, TOV_MODEL_PALETTE);
      EXPECT_EQ(Values(l.image.get()), Pattern(width, 7, bits));
      EXPECT_TRUE(ToolsAgree(bytes, l.image.get()));
    }
}

// RLE24 as the format's writers define it, decoded here independently of the module: a byte n > 0
// repeats the next pixel n times; 0,0 ends the row, 0,1 the bitmap, 0,2,dx,dy moves right and
// up; 0,e (e >= 3) is followed by e pixels of three bytes, padded to an even byte count. Pixels
// past the width are dropped. Returns blue, green, red top row first, as Values gives them.
std::vector<uint8_t> DecodeRle24(const std::vector<uint8_t>& d, int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3, 0);
  auto put = [&](int x, int y, const uint8_t* bgr) {
    if (x < width && y < height) std::copy_n(bgr, 3, &out[(static_cast<size_t>(height - 1 - y) * width + x) * 3]);
  };
  size_t i = 0;
  int x = 0, y = 0;
  while (i < d.size()) {
    const int n = d[i++];
    if (n > 0) {
      for (int k = 0; k < n; ++k) put(x++, y, &d[i]);
      i += 3;
    } else if (const int e = d[i++]; e == 0) {
      x = 0;
      ++y;
    } else if (e == 1) {
      break;
    } else if (e == 2) {
      x += d[i];
      y += d[i + 1];
      i += 2;
    } else {
      for (int k = 0; k < e; ++k, i += 3) put(x++, y, &d[i]);
      i += (3 * e) & 1;
    }
  }
  return out;
}

// Run-length data of 24-bit pixels, written as the format's writers write it.
struct Rle24 {
  std::vector<uint8_t> bytes;
  int next = 0;  // every pixel gets its own colour
  std::array<uint8_t, 3> Colour() {
    const int c = next++;
    return {static_cast<uint8_t>(c), static_cast<uint8_t>(c * 7 + 1), static_cast<uint8_t>(c * 13 + 5)};
  }
  Rle24& Run(int n) {
    const auto c = Colour();
    bytes.insert(bytes.end(), {static_cast<uint8_t>(n), c[0], c[1], c[2]});
    return *this;
  }
  Rle24& Absolute(int n) {
    bytes.insert(bytes.end(), {0, static_cast<uint8_t>(n)});
    for (int k = 0; k < n; ++k) {
      const auto c = Colour();
      bytes.insert(bytes.end(), c.begin(), c.end());
    }
    if ((3 * n) & 1) bytes.push_back(0);
    return *this;
  }
  Rle24& Escape(std::initializer_list<uint8_t> e) {
    bytes.push_back(0);
    bytes.insert(bytes.end(), e);
    return *this;
  }
};

TEST(BmpRleTest, Rle24AbsoluteRunsCountPixels) {
  struct Case {
    const char* what;
    int width, height;
    Rle24 data;
    int status;
  };
  const Case cases[] = {
      {"runs of 1 and 2, absolute runs of 3, 4 and 255", 265, 2,
       Rle24{}.Run(1).Run(2).Absolute(3).Absolute(255).Absolute(4).Escape({0}).Absolute(5).Run(255).Run(5)
           .Escape({0}).Escape({1}),
       0},
      // Width 3 pads the row to 12 bytes: a run may fill the padding, whose pixel is dropped.
      {"a run across the row end into its padding", 3, 2, Rle24{}.Run(4).Escape({0}).Absolute(3).Escape({1}), 0},
      {"an absolute run across the row end into its padding", 3, 1, Rle24{}.Absolute(4).Escape({1}), 0},
      {"delta and end of bitmap", 4, 3, Rle24{}.Run(2).Escape({2, 1, 1}).Run(1).Escape({0}).Absolute(3).Escape({1}), 0},
      {"a last row full without its escape", 3, 2, Rle24{}.Absolute(3).Escape({0}).Run(3), 0},
      {"a run past the padding", 3, 1, Rle24{}.Run(5).Escape({1}), FMT_ERR_DATA},
      {"an absolute run past the padding", 3, 1, Rle24{}.Absolute(5).Escape({1}), FMT_ERR_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spec s;
    s.width = c.width;
    s.height = c.height;
    s.bitCount = 24;
    s.compression = 4;
    s.pixels = c.data.bytes;
    const Loaded l = Load(Build(s));
    ASSERT_EQ(l.status, c.status);
    if (l.status != 0) continue;
    EXPECT_EQ(l.image->compression, static_cast<int32_t>(COMPRESSION_RLE));
    EXPECT_EQ(Values(l.image.get()), DecodeRle24(c.data.bytes, c.width, c.height));
  }

  // An absolute run cut inside its pixels or before its pad byte.
  for (const size_t cut : {size_t{5}, size_t{11}}) {
    Spec s;
    s.width = 3;
    s.bitCount = 24;
    s.compression = 4;
    s.pixels = Rle24{}.Absolute(3).bytes;
    s.pixels.resize(cut);
    EXPECT_EQ(Load(Build(s)).status, FMT_ERR_READ) << cut;
  }

  // Longer rows through the fixture encoder.
  for (const int width : {1, 5, 90, 300}) {
    const Loaded big = Load(Build(RleSpec(width, 3, 24)));
    ASSERT_EQ(big.status, 0) << width;
    EXPECT_EQ(Values(big.image.get()), Pattern(width, 3, 24)) << width;
  }
}

TEST(BmpRleTest, DeltaSkipsAndEndOfBitmapLeavesTheRest) {
  // 6 x 3, RLE8: bottom row a run of 2, then a delta of 2 right and 1 up, a run of 2 there; the
  // top row one absolute run of 3; end of bitmap.
  Spec s;
  s.width = 6;
  s.height = 3;
  s.compression = 1;
  s.palette = Palette(8);
  s.colorsUsed = 8;
  s.pixels = {2, 1, 0, 2, 2, 1, 2, 3, 0, 0, 0, 3, 4, 5, 6, 0, 0, 0, 0, 1};
  s.imageSize = static_cast<uint32_t>(s.pixels.size());  // ImageMagick reads no further
  const std::vector<uint8_t> bytes = Build(s);
  const Loaded l = Load(bytes);
  ASSERT_EQ(l.status, 0);
  const std::vector<uint8_t> want = {4, 5, 6, 0, 0, 0,   // top
                                     0, 0, 0, 0, 3, 3,   // reached by the delta at column 4
                                     1, 1, 0, 0, 0, 0};  // bottom
  EXPECT_EQ(Values(l.image.get()), want);
  EXPECT_TRUE(ToolsAgree(bytes, l.image.get(), false));  // netpbm does not read deltas

  // The end of bitmap right after the first row: the rows above stay 0.
  s.pixels = {6, 2, 0, 1, 99, 99};
  s.imageSize = 0;
  const Loaded early = Load(Build(s));
  ASSERT_EQ(early.status, 0);
  EXPECT_EQ(Values(early.image.get()), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2}));
}

TEST(BmpRleTest, RunsMayFillTheRowPaddingButNoFurther) {
  // Width 5: rows hold 8 pixels of 8 bits (and 8 of 4 bits); some writers encode the padding.
  struct Case {
    const char* what;
    int bits;
    std::vector<uint8_t> data;
    int status;
    std::vector<uint8_t> want = {};  // pixels top row first, when checked
  };
  const Case cases[] = {
      {"8-bit run into the padding", 8, {8, 1, 0, 0, 8, 2, 0, 1}, 0, {2, 2, 2, 2, 2, 1, 1, 1, 1, 1}},
      {"8-bit run past the padding", 8, {9, 1, 0, 1}, FMT_ERR_DATA},
      {"8-bit absolute past the padding", 8, {5, 1, 0, 4, 1, 2, 3, 4, 0, 1}, FMT_ERR_DATA},
      {"8-bit runs adding up past the padding", 8, {5, 1, 4, 1, 0, 1}, FMT_ERR_DATA},
      {"4-bit run into the padding", 4, {8, 0x12, 0, 1}, 0, {0, 0, 0, 0, 0, 1, 2, 1, 2, 1}},
      {"4-bit run past the padding", 4, {9, 0x12, 0, 1}, FMT_ERR_DATA},
      {"4-bit absolute past the padding", 4, {6, 0x11, 0, 3, 0x12, 0x30, 0, 1}, FMT_ERR_DATA},
      {"delta past the padding", 8, {0, 2, 9, 0, 0, 1}, FMT_ERR_DATA},
      {"delta above the top row", 8, {0, 2, 0, 2, 0, 1}, FMT_ERR_DATA},
      {"delta to the top row", 8, {0, 2, 1, 1, 1, 7, 0, 1}, 0, {0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spec s;
    s.width = 5;
    s.height = 2;
    s.bitCount = static_cast<uint16_t>(c.bits);
    s.compression = c.bits == 8 ? 1 : 2;
    s.palette = Palette(1 << c.bits);
    s.pixels = c.data;
    const Loaded l = Load(Build(s));
    EXPECT_EQ(l.status, c.status);
    if (l.status == 0 && !c.want.empty()) {
      EXPECT_EQ(Values(l.image.get()), c.want);
    }
  }
}

TEST(BmpRleTest, CutDataIsAnErrorButAFullLastRowNeedsNoEscape) {
  Spec s = RleSpec(20, 6, 8);
  const std::vector<uint8_t> whole = Build(s);
  const size_t dataStart = whole.size() - s.pixels.size();
  // Cut before any data, inside the first escape, half way, inside the last row's last run.
  for (const size_t keep : {size_t{0}, size_t{1}, s.pixels.size() / 2, s.pixels.size() - 5}) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(dataStart + keep));
    Spec t = s;
    t.pixels.resize(keep);
    t.imageSize = static_cast<uint32_t>(keep);
    EXPECT_EQ(Load(Build(t)).status, FMT_ERR_READ) << keep;
  }
  // The same rows with the last row's end of line and the end of bitmap dropped.
  Spec t = s;
  t.pixels.resize(t.pixels.size() - 4);
  t.imageSize = static_cast<uint32_t>(t.pixels.size());
  const Loaded l = Load(Build(t));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(Values(l.image.get()), Pattern(20, 6, 8));
}

TEST(BmpPaletteTest, IndicesBeyondThePaletteAreRefused) {
  // Width 3 with 4 colours used (2 for 1 bit); only pixels inside the width count, not those a
  // run or a row's padding holds beyond it.
  struct Case {
    const char* what;
    int bits;
    uint32_t compression;
    std::vector<uint8_t> data;  // one row
    int status;
  };
  const Case cases[] = {
      {"RLE8 run", 8, 1, {3, 4, 0, 1}, FMT_ERR_DATA},
      {"RLE8 run, last index", 8, 1, {3, 3, 0, 1}, 0},
      {"RLE8 run into the padding", 8, 1, {2, 3, 2, 9, 0, 1}, FMT_ERR_DATA},
      {"RLE8 absolute", 8, 1, {0, 3, 1, 2, 4, 0, 0, 1}, FMT_ERR_DATA},
      {"RLE8 absolute, index past the width", 8, 1, {0, 4, 1, 2, 3, 9, 0, 1}, 0},
      {"RLE4 run, high nibble", 4, 2, {3, 0x41, 0, 1}, FMT_ERR_DATA},
      {"RLE4 run, low nibble", 4, 2, {3, 0x14, 0, 1}, FMT_ERR_DATA},
      {"RLE4 run of one, low nibble unused", 4, 2, {1, 0x1F, 2, 0x22, 0, 1}, 0},
      {"RLE4 absolute", 4, 2, {0, 3, 0x12, 0x40, 0, 1}, FMT_ERR_DATA},
      {"RLE4 absolute, index past the width", 4, 2, {0, 4, 0x12, 0x39, 0, 1}, 0},
      {"raw 8 bits", 8, 0, {1, 4, 2, 0}, FMT_ERR_DATA},
      {"raw 8 bits, padding", 8, 0, {1, 3, 2, 9}, 0},
      {"raw 4 bits", 4, 0, {0x12, 0x50, 0, 0}, FMT_ERR_DATA},
      {"raw 4 bits, padding", 4, 0, {0x12, 0x39, 9, 9}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spec s;
    s.width = 3;
    s.bitCount = static_cast<uint16_t>(c.bits);
    s.compression = c.compression;
    s.colorsUsed = 4;
    s.palette = Palette(4);
    s.pixels = c.data;
    EXPECT_EQ(Load(Build(s)).status, c.status);
  }
  // One bit with a single entry: any set pixel is past it, in any row.
  Spec s = RawSpec(9, 3, 1);
  s.palette = Palette(1);
  s.colorsUsed = 1;
  std::fill(s.pixels.begin(), s.pixels.end(), 0);
  EXPECT_EQ(Load(Build(s)).status, 0);
  s.pixels[9] = 0x7F;  // top row, columns 9 to 15: padding
  EXPECT_EQ(Load(Build(s)).status, 0);
  s.pixels[9] = 0x80;  // top row, column 8
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_DATA);
}

TEST(BmpHeaderTest, BitmapArrayReadsItsFirstElement) {
  // The first element's pixels lie behind the headers of the elements that follow it.
  for (const int cbFix : {12, 40}) {
    for (const int bits : {1, 4, 8, 24}) {
      SCOPED_TRACE(testing::Message() << cbFix << "-byte header, " << bits << " bits");
      Spec plain = RawSpec(9, 4, bits);
      plain.cbFix = static_cast<uint32_t>(cbFix);
      Spec element = plain;
      element.array = true;
      element.offBits = static_cast<uint32_t>(14 + 14 + cbFix + (cbFix == 12 ? 3 : 4) * plain.palette.size() + 54);
      const Loaded l = Load(Build(element));
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(Values(l.image.get()), Pattern(9, 4, bits));
      // netpbm reads the same element as a plain bitmap.
      TempDir dir;
      WriteFile(dir / "plain.bmp", Build(plain));
      Rgb netpbm;
      ASSERT_TRUE(ToolToRgb("bmptopnm '" + (dir / "plain.bmp").string() + "' 2>/dev/null", netpbm));
      EXPECT_TRUE(netpbm == ImageToRgb(l.image.get()));
    }
  }
  std::vector<uint8_t> icon = Build([] {
    Spec s = RawSpec(2, 2, 8);
    s.array = true;
    return s;
  }());
  icon[14] = 'C';
  icon[15] = 'I';
  EXPECT_EQ(Load(icon).status, FMT_ERR_SIGNATURE);
}

TEST(BmpHeaderTest, Os2V2HeadersOfEveryLength) {
  // 16 bytes: no compression and no resolution, 4-byte palette entries right behind.
  Spec s = RawSpec(7, 3, 4);
  s.cbFix = 16;
  s.xResolution = 1000;
  Loaded l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(Values(l.image.get()), Pattern(7, 3, 4));
  EXPECT_EQ(l.image->xResolution, 0);
  EXPECT_EQ(l.image->palette[5].blue, 5 * 31);

  // 64 bytes: palette entries of 4 bytes as in every header but the 12-byte one (ImageMagick
  // takes 3 here, so it checks only the true-colour file), and RLE24.
  s = RawSpec(7, 3, 8);
  s.cbFix = 64;
  s.xResolution = 3780;
  s.yResolution = 1890;
  l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(Values(l.image.get()), Pattern(7, 3, 8));
  EXPECT_EQ(l.image->palette[5].blue, 5 * 31);
  EXPECT_EQ(l.image->xResolution, 3780);
  EXPECT_EQ(l.image->yResolution, 1890);
  s = RawSpec(7, 3, 24);
  s.cbFix = 64;
  const std::vector<uint8_t> bytes = Build(s);
  l = Load(bytes);
  ASSERT_EQ(l.status, 0);
  EXPECT_TRUE(ToolsAgree(bytes, l.image.get(), false));
  s = RleSpec(10, 4, 24);
  s.cbFix = 64;
  l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(Values(l.image.get()), Pattern(10, 4, 24));

  // Lengths between, the Windows 52 and 56 byte forms among them.
  for (const uint32_t cbFix : {20u, 24u, 36u, 52u, 56u, 108u, 124u}) {
    s = RawSpec(5, 2, 8);
    s.cbFix = cbFix;
    l = Load(Build(s));
    ASSERT_EQ(l.status, 0) << cbFix;
    EXPECT_EQ(Values(l.image.get()), Pattern(5, 2, 8)) << cbFix;
  }
}

TEST(BmpHeaderTest, TopDownRowsLoadUpright) {
  for (const int bits : {1, 4, 8, 24}) {
    Spec s = RawSpec(11, 5, bits);
    const std::vector<uint8_t> bottomUp = s.pixels;
    s.height = -5;
    s.pixels.clear();
    const size_t rowBytes = bottomUp.size() / 5;
    for (int r = 4; r >= 0; --r) s.pixels.insert(s.pixels.end(), &bottomUp[r * rowBytes], &bottomUp[(r + 1) * rowBytes]);
    const std::vector<uint8_t> bytes = Build(s);
    const Loaded l = Load(bytes);
    ASSERT_EQ(l.status, 0) << bits;
    EXPECT_EQ(l.image->height, 5);
    EXPECT_EQ(Values(l.image.get()), Pattern(11, 5, bits)) << bits;
    EXPECT_TRUE(ToolsAgree(bytes, l.image.get())) << bits;
  }
}

TEST(BmpPaletteTest, PaletteCountsAndModels) {
  // A 16-entry grey ramp in an 8-bit file is a short palette, not a grey image: its pixels are
  // not grey levels.
  Spec s = RawSpec(4, 2, 8);
  for (uint8_t& v : s.pixels) v &= 15;
  s.palette = GreyRamp(16);
  Loaded l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.image->model, TOV_MODEL_PALETTE);
  EXPECT_EQ(l.image->palette[15].red, 255);
  EXPECT_EQ(l.image->palette[16].red, 0);

  // The full ramps are grey images.
  s.palette = GreyRamp(256);
  EXPECT_EQ(Load(Build(s)).image->model, TOV_MODEL_GRAY);
  Spec four = RawSpec(4, 2, 4);
  four.palette = GreyRamp(16);
  EXPECT_EQ(Load(Build(four)).image->model, TOV_MODEL_GRAY);
  four.palette[3].green = 1;
  EXPECT_EQ(Load(Build(four)).image->model, TOV_MODEL_PALETTE);

  // Room for more than 256 entries, and as many colours used or none said: the first 256 count,
  // the rows are found through offBits.
  for (const uint32_t used : {0u, 300u}) {
    s = RawSpec(4, 2, 8);
    s.palette = Palette(256);
    s.palette.resize(300, {1, 2, 3});
    s.colorsUsed = used;
    l = Load(Build(s));
    ASSERT_EQ(l.status, 0) << used;
    EXPECT_EQ(Values(l.image.get()), Pattern(4, 2, 8));
    EXPECT_EQ(l.image->palette[255].blue, static_cast<uint8_t>(255 * 31));
  }

  // Colours used below the room: only those entries are the palette.
  s = RawSpec(4, 2, 8);
  for (uint8_t& v : s.pixels) v &= 3;
  s.colorsUsed = 4;
  l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.image->palette[4].blue, 0);
  s.pixels[0] = 4;
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_DATA);

  // A one-entry palette stays a palette image.
  s = RawSpec(4, 2, 8);
  std::fill(s.pixels.begin(), s.pixels.end(), 0);
  s.palette = {{10, 20, 30}};
  l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.image->model, TOV_MODEL_PALETTE);

  // 24 bits: a palette in the file is skipped.
  s = RawSpec(4, 2, 24);
  s.palette = Palette(256);
  s.colorsUsed = 256;
  l = Load(Build(s));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(Values(l.image.get()), Pattern(4, 2, 24));
}

TEST(BmpPaletteTest, OneBitIsBlackAndWhiteOnlyWithThatPalette) {
  struct Case {
    std::vector<Bgr> palette;
    int32_t model;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {255, 255, 255}}, TOV_MODEL_BW},
      {{{255, 255, 255}, {0, 0, 0}}, TOV_MODEL_PALETTE},
      {{{255, 0, 0}, {0, 0, 255}}, TOV_MODEL_PALETTE},
  };
  for (const Case& c : cases) {
    Spec s = RawSpec(10, 3, 1);
    s.palette = c.palette;
    const std::vector<uint8_t> bytes = Build(s);
    const Loaded l = Load(bytes);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.image->model, c.model);
    EXPECT_EQ(Values(l.image.get()), Pattern(10, 3, 1));
    EXPECT_TRUE(ToolsAgree(bytes, l.image.get()));
  }
}

TEST(BmpPaletteTest, Os2V1PaletteHoldsEveryEntry) {
  // 1 bit: 14 + 12 + 2 x 3 = offBits 32; room for more (38) is a gap; room for one entry is not
  // a palette.
  Spec s = RawSpec(8, 2, 1);
  s.cbFix = 12;
  s.palette = {{0, 0, 0}, {255, 255, 255}};
  EXPECT_EQ(Load(Build(s)).status, 0);
  s.offBits = 38;
  const Loaded gap = Load(Build(s));
  ASSERT_EQ(gap.status, 0);
  EXPECT_EQ(Values(gap.image.get()), Pattern(8, 2, 1));
  s.palette.resize(1);
  s.offBits = 29;
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_STRUCTURE);
}

TEST(BmpHeaderTest, BadHeadersGetTheirStatus) {
  using Edit = std::function<void(Spec&)>;
  using ByteEdit = std::function<void(std::vector<uint8_t>&)>;
  struct Case {
    const char* what;
    Edit edit;
    ByteEdit bytes;
    int status;
  };
  const Case cases[] = {
      {"signature", nullptr, [](auto& b) { b[1] = 'X'; }, FMT_ERR_SIGNATURE},
      {"empty file", nullptr, [](auto& b) { b.clear(); }, FMT_ERR_SIGNATURE},
      {"cut in the file header", nullptr, [](auto& b) { b.resize(9); }, FMT_ERR_READ},
      {"cut in the information header", nullptr, [](auto& b) { b.resize(30); }, FMT_ERR_READ},
      {"header of 8 bytes", [](Spec& s) { s.cbFix = 8; }, nullptr, TOV_ERR_NOTFORMAT},
      {"header of 13 bytes", [](Spec& s) { s.cbFix = 13; }, nullptr, FMT_ERR_STRUCTURE},
      {"header of 66 bytes", [](Spec& s) { s.cbFix = 66; }, nullptr, FMT_ERR_STRUCTURE},
      {"header of 4 GB", nullptr, [](auto& b) { b[14] = b[15] = b[16] = b[17] = 0xFF; }, FMT_ERR_STRUCTURE},
      {"2 bits", [](Spec& s) { s.bitCount = 2; }, nullptr, FMT_ERR_DEPTH},
      {"16 bits", [](Spec& s) { s.bitCount = 16; }, nullptr, FMT_ERR_DEPTH},
      {"32 bits", [](Spec& s) { s.bitCount = 32; }, nullptr, FMT_ERR_DEPTH},
      {"no planes", [](Spec& s) { s.planes = 0; }, nullptr, FMT_ERR_DEPTH},
      {"two planes", [](Spec& s) { s.planes = 2; }, nullptr, FMT_ERR_DEPTH},
      {"bit fields", [](Spec& s) { s.compression = 3; }, nullptr, FMT_ERR_DEPTH},
      {"compression 5", [](Spec& s) { s.compression = 5; }, nullptr, FMT_ERR_DEPTH},
      {"RLE4 in an 8-bit file", [](Spec& s) { s.compression = 2; }, nullptr, FMT_ERR_DEPTH},
      {"RLE24 in an 8-bit file", [](Spec& s) { s.compression = 4; }, nullptr, FMT_ERR_DEPTH},
      {"RLE8 in a 1-bit file", [](Spec& s) { s.bitCount = 1; s.compression = 1; s.palette.resize(2); }, nullptr,
       FMT_ERR_DEPTH},
      {"zero width", [](Spec& s) { s.width = 0; }, nullptr, TOV_ERR_INVALID},
      {"negative width", [](Spec& s) { s.width = -4; }, nullptr, TOV_ERR_INVALID},
      {"zero height", [](Spec& s) { s.height = 0; }, nullptr, TOV_ERR_INVALID},
      {"height INT_MIN", [](Spec& s) { s.height = INT_MIN; }, nullptr, TOV_ERR_INVALID},
      {"top-down RLE", [](Spec& s) { s.height = -2; s.compression = 1; }, nullptr, FMT_ERR_STRUCTURE},
      {"offBits inside the header", [](Spec& s) { s.offBits = 40; }, nullptr, FMT_ERR_STRUCTURE},
      {"offBits past the file", [](Spec& s) { s.offBits = 100000; s.pixels.clear(); }, nullptr, FMT_ERR_READ},
      {"no room for a palette", [](Spec& s) { s.palette.clear(); }, nullptr, FMT_ERR_STRUCTURE},
      {"more colours than the file holds", [](Spec& s) { s.colorsUsed = 1000; }, nullptr, FMT_ERR_STRUCTURE},
      {"rows cut", [](Spec& s) { s.pixels.resize(6); s.fileSize = 0; }, nullptr, FMT_ERR_READ},
      {"last byte missing", [](Spec& s) { s.pixels.pop_back(); s.fileSize = 0; }, nullptr, FMT_ERR_READ},
      {"palette cut", nullptr, [](auto& b) { b.resize(54 + 500); }, FMT_ERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spec s = RawSpec(4, 2, 8);
    s.xResolution = 2835;  // a long header of 40 bytes by default
    if (c.edit) c.edit(s);
    std::vector<uint8_t> bytes = Build(s);
    if (c.bytes) c.bytes(bytes);
    EXPECT_EQ(Load(bytes).status, c.status);
  }
}

TEST(BmpHeaderTest, FileAndImageSizesAreIgnored) {
  // Writers leave both a little off, or 0: the rows, or the end of bitmap, decide what is read.
  struct Case {
    const char* what;
    bool imageSize;  // else the file size
    int delta;       // from the true value; 0 writes 0
  };
  const Case cases[] = {
      {"file size 2 over", false, 2},  {"file size 2 under", false, -2}, {"file size 0", false, 0},
      {"image size 2 over", true, 2},  {"image size 2 under", true, -2}, {"image size 0", true, 0},
  };
  for (const bool rle : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (rle ? ", RLE8" : ", uncompressed"));
      Spec s = rle ? RleSpec(13, 5, 8) : RawSpec(13, 5, 8);
      const auto truth = static_cast<uint32_t>(c.imageSize ? s.pixels.size() : Build(s).size());
      const uint32_t value = c.delta ? truth + c.delta : 0;
      if (c.imageSize) {
        s.imageSize = value;
      } else {
        s.fileSize = value;
      }
      const Loaded l = Load(Build(s));
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(Values(l.image.get()), Pattern(13, 5, 8));
    }
}

TEST(BmpHeaderTest, AbsurdSizesAreRefusedBeforeAllocating) {
  // Uncompressed rows that cannot be in the file are refused from the header; run-length images
  // too large for an image record are refused by the record's own size check.
  Spec s;
  s.width = 100000;
  s.height = 100000;
  s.bitCount = 24;
  s.pixels = {1, 2, 3, 4};
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_READ);
  s.width = 0x60600000;  // rows times row bytes beyond 63 bits
  s.height = 0x7CCD0400;
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_READ);
  s.cbFix = 12;
  s.width = s.height = 65535;
  EXPECT_EQ(Load(Build(s)).status, FMT_ERR_READ);
  s = RleSpec(1, 1, 8);
  s.width = s.height = 100000;
  EXPECT_EQ(Load(Build(s)).status, TOV_ERR_INVALID);
  s.width = INT_MAX;
  s.height = 1;
  EXPECT_EQ(Load(Build(s)).status, TOV_ERR_INVALID);
}

// A stream that cannot seek or tell its length, as a pipe.
FILE* UnseekableStream(const std::vector<uint8_t>& bytes, size_t& offset) {
  cookie_io_functions_t io{};
  struct State {
    const std::vector<uint8_t>* bytes;
    size_t* offset;
  };
  static State state;
  state = {&bytes, &offset};
  io.read = [](void* cookie, char* buf, size_t size) -> ssize_t {
    auto* st = static_cast<State*>(cookie);
    const size_t n = std::min(size, st->bytes->size() - *st->offset);
    std::memcpy(buf, st->bytes->data() + *st->offset, n);
    *st->offset += n;
    return static_cast<ssize_t>(n);
  };
  return fopencookie(&state, "rb", io);
}

TEST(BmpHeaderTest, StreamsOfUnknownLengthStillFindTruncation) {
  const std::vector<uint8_t> whole = Build(RawSpec(30, 20, 24));
  for (const size_t size : {whole.size(), whole.size() - 1, whole.size() / 2}) {
    const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(size));
    size_t offset = 0;
    FILE* f = UnseekableStream(bytes, offset);
    ASSERT_NE(f, nullptr);
    TovImage* image = nullptr;
    const int status = Bmp().desc().load(nullptr, &image, f, "pipe");
    std::fclose(f);
    ImagePtr owner(image);
    if (size == whole.size()) {
      ASSERT_EQ(status, 0);
      EXPECT_EQ(Values(image), Pattern(30, 20, 24));
    } else {
      EXPECT_EQ(status, FMT_ERR_READ) << size;
      EXPECT_EQ(image, nullptr);
    }
  }
}

TEST(BmpHeaderTest, LoadsFromTheStreamPosition) {
  // The file's first byte is where the stream stands, and offBits counts from there.
  std::vector<uint8_t> bytes(7, 0xEE);
  const std::vector<uint8_t> file = Build(RawSpec(5, 3, 8));
  bytes.insert(bytes.end(), file.begin(), file.end());
  FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 7, SEEK_SET);
  TovImage* image = nullptr;
  ASSERT_EQ(Bmp().desc().load(nullptr, &image, f, "memory"), 0);
  std::fclose(f);
  ImagePtr owner(image);
  EXPECT_EQ(Values(image), Pattern(5, 3, 8));
}

}  // namespace
